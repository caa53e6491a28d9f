#pragma once

#include <QObject>

namespace qm {

/// The shared rich-text editing actions (formatting commands the rich editors of the program
/// offer through their menus); created once at start-up.
class RichActions : public QObject {
    Q_OBJECT
public:
    explicit RichActions(QObject* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline RichActions* RichActionsModule = nullptr;

} // namespace qm
