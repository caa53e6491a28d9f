#pragma once

#include "kit/base/Shell.h"

namespace qm::test {

/// What a test's shell runner was asked, as one line: "url ADDRESS", "file PATH" (the desktop's
/// opener), "run PROGRAM" (run and wait) or "start PROGRAM".
inline QString shellRequestText(const kit::Shell::Request& request)
{
    switch (request.kind) {
    case kit::Shell::Request::Kind::OpenUrl:
        return QStringLiteral("url ") + request.program;
    case kit::Shell::Request::Kind::OpenFile:
        return QStringLiteral("file ") + request.program;
    case kit::Shell::Request::Kind::RunAndWait:
        return QStringLiteral("run ") + request.program;
    case kit::Shell::Request::Kind::StartDetached:
        return QStringLiteral("start ") + request.program;
    }
    return QString();
}

} // namespace qm::test
