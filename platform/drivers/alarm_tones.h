// The tones of WinAlarm's alarms, for a driver whose beep plays a pitch for
// a length: every driver sounds an alarm the same.
#pragma once

#include "core/driver.h"

namespace platform {

template <typename Beep>
void sound_alarm(AlarmKind kind, Beep&& beep) {
    switch (kind) {
    case AlarmKind::error:
        beep(440, 100);
        beep(440, 100);
        break;
    case AlarmKind::warning:
        beep(880, 150);
        break;
    case AlarmKind::note:
        beep(660, 80);
        break;
    }
}

}  // namespace platform
