#pragma once

// The pair-text store: the raw lines of every pair while a plain-text source loads. A pair keeps
// its question line and its answer line apart, so that a text holding the old record separator
// "$#$!" is read back whole.

#include <QString>
#include <QStringList>
#include <memory>

namespace qm {

class TAbstractQZSDataObj {
public:
    explicit TAbstractQZSDataObj(int count);
    virtual ~TAbstractQZSDataObj() = default;
    TAbstractQZSDataObj(const TAbstractQZSDataObj&) = delete;
    TAbstractQZSDataObj& operator=(const TAbstractQZSDataObj&) = delete;

    int Count() const { return static_cast<int>(m_questions.size()); }
    /// Stores pair index+1's lines (an empty answer line: the pair has none).
    virtual void PutPairText(int index, const QString& questionLine, const QString& answerLine);
    virtual void GetPairText(int index, QString& questionLine, QString& answerLine) const;
    /// Most characters a pair's two lines keep together.
    virtual int SlotSize() const = 0;

protected:
    QStringList m_questions;
    QStringList m_answers;
};

/// The store of a deck kept under the 2000-character limit.
class TQZSDataObj : public TAbstractQZSDataObj {
public:
    using TAbstractQZSDataObj::TAbstractQZSDataObj;
    int SlotSize() const override { return 2200; }
};

/// The store of a deck with the larger limit (the loader keeps a pair below 8200 characters).
class TLargeQZSDataObj : public TAbstractQZSDataObj {
public:
    using TAbstractQZSDataObj::TAbstractQZSDataObj;
    int SlotSize() const override { return 8400; }
};

inline std::unique_ptr<TAbstractQZSDataObj> PairTextStore;

} // namespace qm
