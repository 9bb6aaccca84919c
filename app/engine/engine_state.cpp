// The name in hand, shared between the scan, the classification and the actions.
#include "app/engine/engine.h"

FindRecord search1;
FindRecord search2;
std::uint16_t have1 = 0;
std::uint16_t have2 = 0;
std::uint16_t pair_class = CLASS_NONE;
EntryStamp stamp1;
EntryStamp stamp2;
