#pragma once

class QWidget;

namespace qm {

/// Page Up and Page Down anywhere in window but the text view move the focus to the text view
/// (when it shows), so the next press scrolls it.
void RoutePageKeysTo(QWidget* window, QWidget* textView);

} // namespace qm
