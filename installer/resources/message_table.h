// The installer's message table: the texts of its boxes and status lines.
#pragma once

// Registers messages 1001 to 1017 as the program's own (module 0) resources;
// start-up calls it before anything loads a message.
void RegisterInstallerMessages();
