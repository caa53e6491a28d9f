// Builds a compiled study (.QZZ) or test (.QZT) archive from a source deck and its side files:
//   qmpack OUTPUT SOURCE [EXTRA...]
// Every file is stored under its bare name, encrypted with the program's default archive password.
// The demo archives shipped with the program are made with it at build time.
//
// The program finds the deck inside an archive by the archive's own name (QUIZ.QZT holds QUIZ.QZS
// or QUIZ.QZU) and a test's rules in the member of the same stem with "CFG" (QUIZ.CFG): an archive
// packed otherwise opens as "holds no deck", so it is refused here, where the teacher can mend it.
// For a test, pairs that a test cannot mark (standard, self-graded pairs: no answer code and no
// accepted answer) are named in a warning: they are recorded as unanswered. For both kinds, the
// pictures and sounds the pairs name that are not packed are named in a warning: a student would
// get "Missing Graphics File" (or no sound) for them.

#include "core/CompiledArchive.h"
#include "core/DeckFiles.h"
#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Paths.h"
#include "kit/base/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace qm;

namespace {

int refuse(const QString& why)
{
    std::fprintf(stderr, "qmpack: %s\n", qPrintable(why));
    return 1;
}

QString replaceLastChar(const QString& name, QChar c)
{
    return name.left(name.size() - 1) + c;
}

/// What packing needs to know of the deck at source: the pairs a test cannot mark, and the
/// pictures and sounds its pairs name (bare names, each with the first pair naming it).
struct DeckCheck {
    QList<int> unmarkable;
    QList<std::pair<QString, int>> named;
};

/// Loads the deck at source, or nullopt with the reason when it does not load. The deck is loaded
/// from a copy in a folder of its own, so that nothing (a companion file) is written beside the
/// teacher's deck.
std::optional<DeckCheck> checkDeck(const QString& source, QString* why)
{
    QTemporaryDir work;
    if (!work.isValid()) {
        *why = QStringLiteral("no temporary folder for checking the deck");
        return std::nullopt;
    }
    kit::Dialogs::setHandler([why](const kit::DialogRequest& request, QDialog*) {
        *why = request.text;
        kit::DialogAnswer answer;
        answer.result = request.buttons == kit::MsgButtons::Ok ? kit::MsgResult::Ok : kit::MsgResult::No;
        return answer;
    });
    ProgramSettingsPath = work.filePath(QStringLiteral("QUIZMARK.INI"));
    SharedFilesDir = work.filePath(QStringLiteral("shared"));
    const QString copy = work.filePath(QFileInfo(source).fileName());
    QString error;
    const std::optional<QByteArray> bytes = kit::Paths::readRegular(source, kit::FileLimits::RichDeck, &error);
    if (!bytes || !kit::AtomicFile::write(copy, *bytes, &error)) {
        *why = error;
        return std::nullopt;
    }
    DeckPath = copy;
    DeckDir = work.path();
    FileKind = fkSource;
    DeckSettingsPath = copy.chopped(1) + QLatin1Char('D');
    StatsFilePath = DeckSettingsPath;
    DeckLoadReadOnly = true;
    LoadStatus = lsOK;
    if (!LoadQZSFile() || LoadStatus != lsOK) {
        if (why->isEmpty())
            *why = QStringLiteral("the deck does not load");
        return std::nullopt;
    }
    DeckCheck check;
    for (int n = 1; n <= PairCount; ++n) {
        const QString code = ReadAnswerCode(DeckTable->cell(n - 1, colAnswerCode).content.plainText());
        const bool accepted = !DeckTable->cell(n - 1, colFillIn1).content.plainText().isEmpty();
        if (code.isEmpty() && !accepted)
            check.unmarkable.append(n);
        // In an archive every file is found by its bare name, whatever folder the pair named.
        for (int column : {int(colQPicture), int(colQMedia), int(colAPicture), int(colAMedia)}) {
            QString name = DeckTable->cell(n - 1, column).content.plainText().trimmed();
            name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
            const bool known = std::any_of(check.named.cbegin(), check.named.cend(), [&name](const auto& entry) {
                return entry.first.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!name.isEmpty() && !known)
                check.named.append({name, n});
        }
    }
    return check;
}

QString pairList(const QList<int>& pairs)
{
    QStringList shown;
    for (int i = 0; i < pairs.size() && i < 20; ++i)
        shown.append(QString::number(pairs[i]));
    QString text = shown.join(QStringLiteral(", "));
    if (pairs.size() > 20)
        text += QStringLiteral(" and %1 more").arg(pairs.size() - 20);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: qmpack OUTPUT.QZZ|OUTPUT.QZT SOURCE.QZS|SOURCE.QZU [EXTRA FILES...]\n");
        return 2;
    }
    const QString output = args[0];
    const QString outputName = QFileInfo(output).fileName();
    const QString outputSuffix = QFileInfo(output).suffix().toUpper();
    if (outputSuffix != QLatin1String("QZZ") && outputSuffix != QLatin1String("QZT"))
        return refuse(QStringLiteral("%1: the archive's name must end in .QZZ (a study file) or .QZT (a test)")
                          .arg(outputName));
    const bool test = outputSuffix == QLatin1String("QZT");

    // The program opens the member named after the archive: QUIZ.QZT holds QUIZ.QZS or QUIZ.QZU.
    const QString sourceName = QFileInfo(args[1]).fileName();
    const QString plainName = replaceLastChar(outputName, QLatin1Char('S'));
    const QString richName = replaceLastChar(outputName, QLatin1Char('U'));
    if (sourceName.compare(plainName, Qt::CaseInsensitive) != 0 &&
        sourceName.compare(richName, Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("the deck in %1 must be named %2 or %3 (the program looks for it by the "
                                     "archive's name), not %4: rename the deck or the archive")
                          .arg(outputName, plainName, richName, sourceName));
    QStringList memberNames;
    for (const QString& input : args.mid(1)) {
        const QString name = QFileInfo(input).fileName();
        for (const QString& earlier : memberNames) {
            if (earlier.compare(name, Qt::CaseInsensitive) == 0)
                return refuse(QStringLiteral("%1 is named twice: an archive holds each name once").arg(name));
        }
        memberNames.append(name);
    }
    if (test) {
        const QString configName = sourceName.left(sourceName.size() - 3) + QStringLiteral("CFG");
        bool hasConfig = false;
        for (const QString& name : memberNames)
            hasConfig = hasConfig || name.compare(configName, Qt::CaseInsensitive) == 0;
        if (!hasConfig)
            return refuse(QStringLiteral("a test needs its settings file %1 (section [Test Options]) named after "
                                         "its deck: qmpack %2 %3 %1")
                              .arg(configName.toUpper(), outputName, sourceName));
    }
    QString why;
    const std::optional<DeckCheck> check = checkDeck(args[1], &why);
    if (!check)
        return refuse(QStringLiteral("%1: %2").arg(sourceName, why));
    if (test && !check->unmarkable.isEmpty())
        std::fprintf(stderr,
                     "qmpack: warning: %s: %lld pair(s) a test cannot mark (standard pairs, graded by the "
                     "student in study, with no answer code and no accepted answer): %s. A test records "
                     "them as unanswered (2).\n",
                     qPrintable(sourceName), static_cast<long long>(check->unmarkable.size()),
                     qPrintable(pairList(check->unmarkable)));
    QStringList missing;
    for (const auto& [name, pair] : check->named) {
        const bool packed = std::any_of(memberNames.cbegin(), memberNames.cend(), [&name](const QString& member) {
            return member.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!packed)
            missing.append(QStringLiteral("%1 (pair %2)").arg(name).arg(pair));
    }
    if (!missing.isEmpty()) {
        QString shown = QStringList(missing.mid(0, 20)).join(QStringLiteral(", "));
        if (missing.size() > 20)
            shown += QStringLiteral(" and %1 more").arg(missing.size() - 20);
        std::fprintf(stderr,
                     "qmpack: warning: %s: %lld picture or sound file(s) its pairs name are not packed: %s. "
                     "A student gets \"Missing Graphics File\" (or no sound) for them: name them after the "
                     "deck to pack them.\n",
                     qPrintable(sourceName), static_cast<long long>(missing.size()), qPrintable(shown));
    }

    const QString temporary = output + QStringLiteral(".part");
    QFile::remove(temporary);
    for (const QString& input : args.mid(1)) {
        // A member is at most as large as the largest deck a study file carries.
        QString error;
        const std::optional<QByteArray> bytes =
            qm::kit::Paths::readRegular(input, qm::kit::FileLimits::RichDeck, &error);
        if (!bytes) {
            std::fprintf(stderr, "qmpack: cannot read %s\n", qPrintable(error));
            QFile::remove(temporary);
            return 1;
        }
        const auto result = qm::kit::ZipArchive::addOrReplace(temporary, QFileInfo(input).fileName(), *bytes,
                                                              qm::DefaultArchivePassword(), &error);
        if (result != qm::kit::ZipArchive::Result::Ok) {
            std::fprintf(stderr, "qmpack: %s: %s\n", qPrintable(input), qPrintable(error));
            QFile::remove(temporary);
            return 1;
        }
    }
    QFile::remove(output);
    if (!qm::kit::AtomicFile::rename(temporary, output, &why)) {
        std::fprintf(stderr, "qmpack: cannot write %s: %s\n", qPrintable(output), qPrintable(why));
        return 1;
    }
    return 0;
}
