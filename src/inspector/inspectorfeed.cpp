#include "inspector/inspectorfeed.h"

namespace korvan::inspector {

void InspectorFeed::attach(PageWatcher &made)
{
    inspector = &made;
    inspector->showOffset(selected);
}

void InspectorFeed::selectionShown(std::optional<std::int32_t> offset)
{
    selected = offset;
    if (inspector != nullptr)
        inspector->showOffset(offset);
}

void InspectorFeed::reReadCame(bool bKeyBusy)
{
    if (inspector != nullptr && !bKeyBusy)
        inspector->pageReadAgain();
}

void InspectorFeed::keyHandled(std::optional<std::int32_t> writtenAt)
{
    if (inspector != nullptr && writtenAt)
        inspector->pageByteTyped(*writtenAt);
}

}
