// The monitor's dialog templates, Drive limits (200), Preferences (400) and
// the About box (500), and the messages its dialogs show.
#pragma once

// Registers the three templates and the dialogs' own messages as the
// program's resources; start-up calls it before the first dialog can open.
void RegisterMonitorDialogs();
