/*
 * Defines the one shared state object, which starts from its in-class defaults.
 */
#include "monitor_state.h"

MonitorState monitor;
