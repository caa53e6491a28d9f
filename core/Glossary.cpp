#include "core/Glossary.h"

#include "core/Globals.h"
#include "core/Settings.h"

#include <algorithm>

namespace qm {

QString GlossaryKey(bool question, int n, int set)
{
    return QStringLiteral("G") + QString::number(n) + (question ? QStringLiteral("QString") : QStringLiteral("AString")) +
           QString::number(set);
}

void LoadGlossarySet(int set)
{
    set = std::clamp(set, 1, GlossarySetCount);
    // One write of the settings file for all the empty keys, not one per key.
    SettingsWriteBatch batch;
    for (int i = 1; i <= 2 * GlossaryButtonCount; ++i) {
        const bool question = i <= GlossaryButtonCount;
        const int n = question ? i : i - GlossaryButtonCount;
        const QString key = GlossaryKey(question, n, set);
        const QString value = ReadSettingString(key);
        // An empty key already there needs no write: the file would come out the same.
        if (value.isEmpty() && !SettingExists(key))
            WriteSettingString(key, QString());
        // Cut as when written: the settings reader keeps values as long as a path.
        (question ? GlossaryQ : GlossaryA)[n] = GlossaryTextCut(value);
    }
}

QString GlossaryTextCut(const QString& text)
{
    if (text.size() <= GlossaryTextMax)
        return text;
    // Cut between two characters, never inside one outside the basic plane: its first half alone
    // is no character at all.
    return text.left(text[GlossaryTextMax - 1].isHighSurrogate() ? GlossaryTextMax - 1 : GlossaryTextMax);
}

void WriteGlossaryTexts(bool question, int set, const std::array<QString, 11>& texts)
{
    SettingsWriteBatch batch;
    for (int n = 1; n <= GlossaryButtonCount; ++n)
        WriteSettingString(GlossaryKey(question, n, set), GlossaryTextCut(texts[n]));
}

QString GlossaryCaption(const QString& text, int n, int mode)
{
    if (mode != gcFirstCharacter && mode != gcFirstTwoChars)
        return QString::number(n);
    qsizetype end = 0;
    for (int k = 0; k < mode && end < text.size(); ++k)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
    return text.left(end);
}

} // namespace qm
