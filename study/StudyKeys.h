#pragma once

class QTextBrowser;
class QWidget;

namespace qm {

/// Page Up and Page Down anywhere in window but the text view move the focus to the text view
/// (when it shows), so the next press scrolls it.
void RoutePageKeysTo(QWidget* window, QWidget* textView);

/// With the deck option CenterV 1, keeps view's text centred vertically: the top margin of its
/// document follows the text's height and the view's size.
void KeepCentredVertically(QTextBrowser* view);

} // namespace qm
