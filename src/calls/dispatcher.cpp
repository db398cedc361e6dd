#include "calls/call_tables.h"
