#pragma once
// Ctrl+Shift+C: the page as hex text on the clipboard; Ctrl+Shift+V: the
// clipboard's hex text written at the selected offset. A cell's own Ctrl+C
// and Ctrl+V stay the text box's.

#include <functional>

class QWidget;
class io2;

namespace korvan {

class Page;
struct PageChanges;

// The keys, in `window`; `showChanges` shows what a paste changed on the page.
void wireHexClipboard(QWidget &window, Page &page, const io2 &file,
                      std::function<void(const PageChanges &changes)> showChanges);

}
