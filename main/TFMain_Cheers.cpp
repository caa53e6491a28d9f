#include "main/TFMain.h"

#include <QFrame>

#include "study/CandJObj.h"
#include "study/StudyHooks.h"
#include "study/TFAnswer.h"

namespace qm {

void TFMain::CreateCheersAndJeers()
{
    qm::CreateCheersAndJeers();
}

void TFMain::FreeCheersAndJeers()
{
    qm::FreeCheersAndJeers();
}

void TFMain::InstallCheersHooks()
{
    // Cheers and jeers play on the answer window's player, a video in its picture area.
    StudyHooks.PlayCheer = [] {
        if (FAnswer)
            qm::PlayCheer(FAnswer->player(), FAnswer->ScrollBox1);
    };
    StudyHooks.PlayJeer = [] {
        if (FAnswer)
            qm::PlayJeer(FAnswer->player(), FAnswer->ScrollBox1);
    };
}

} // namespace qm
