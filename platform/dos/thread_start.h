// For tests of threads started with crt_beginthread.
#pragma once

namespace platform::dos {

// While set, crt_beginthread starts nothing and returns -1, for tests of
// what a program does when its thread cannot be started.
void refuse_thread_starts(bool refuse);

// Blocks (in real time) until every such thread has ended and let go of the
// clock, so a test may replace the clock.
void wait_for_threads();

}  // namespace platform::dos
