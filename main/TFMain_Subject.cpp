/*
 * Opens the subject outline dialog, which exists only while its ShowModal call runs.
 */
#include "main/TFMain.h"

#include "main/TFSubject.h"

namespace qm {

void TFMain::FileSubjectOutlineClick()
{
    TFSubject outline(this, this);
    outline.ShowModal();
}

} // namespace qm
