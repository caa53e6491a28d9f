#pragma once

// A spelling dictionary for tests: it knows the words it is given (without regard to case) and
// suggests what a table says, so a check's order and choices can be followed word by word.

#include "kit/base/Speller.h"

#include <QHash>
#include <QSet>

namespace qm::test {

class FakeDictionary : public kit::SpellDictionary {
public:
    explicit FakeDictionary(const QStringList& known = {}, const QHash<QString, QStringList>& suggestions = {})
        : m_suggestions(suggestions)
    {
        for (const QString& word : known)
            m_known.insert(word.toLower());
    }
    bool check(const QString& word) const override { return m_known.contains(word.toLower()); }
    QStringList suggest(const QString& word) const override { return m_suggestions.value(word); }
    void add(const QString& word) override { m_known.insert(word.toLower()); }

private:
    QSet<QString> m_known;
    QHash<QString, QStringList> m_suggestions;
};

/// A dictionary that knows every word except those starting with "x" (a misspelt word is easy
/// to write into any box).
class XWordsDictionary : public kit::SpellDictionary {
public:
    bool check(const QString& word) const override { return !word.startsWith(QLatin1Char('x')); }
    QStringList suggest(const QString&) const override { return {}; }
    void add(const QString&) override {}
};

} // namespace qm::test
