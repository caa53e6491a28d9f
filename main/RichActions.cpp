/*
 * Creates the shared rich-text action object with a fixed object name, so a lookup by that name
 * finds it.
 */
#include "main/RichActions.h"

namespace qm {

RichActions::RichActions(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("RichActions"));
}

} // namespace qm
