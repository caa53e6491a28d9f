/*
 * Builds one QAction per formatting command from a table, wires each to run(), and applies the
 * command to whichever registered RichEdit is the target, either by merging into the box's current
 * character format or by cursor edits grouped into one undo step. A focus-in on an added box, seen
 * through the event filter, makes it the target; setTarget reconnects that box's cursor and format
 * signals so updateChecks keeps the checkable actions matching the text at the caret. setAvailable
 * switches every action and each box's context-menu policy together, and the context menu reuses
 * the same actions, so toolbar and menu share one check state.
 */
#include "kit/widgets/RichFormatActions.h"

#include "kit/base/Dialogs.h"
#include "kit/widgets/RichEdit.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace qm::kit {

namespace {

// One row of the command table. An empty shortcut means none, an empty theme name means the icon
// is always drawn, and an empty glyph makes drawnIcon draw lines of text instead of letters.
struct CommandInfo {
    const char* objectName;
    const char* text;
    const char* tip;
    const char* shortcut;
    const char* themeName; // freedesktop icon name; empty: drawn here
    const char* glyph;     // what the drawn icon shows
    bool checkable;
};

// Top to bottom as the toolbar and the menu show them.
const std::array<CommandInfo, RichFormatActions::CommandCount> Commands{{
    {"RichBold", "&Bold", "Bold", "Ctrl+B", "format-text-bold", "B", true},
    {"RichItalic", "&Italic", "Italic", "Ctrl+I", "format-text-italic", "I", true},
    {"RichUnderline", "&Underline", "Underline", "Ctrl+U", "format-text-underline", "U", true},
    {"RichStrikeOut", "S&trikeout", "Strikeout", "", "format-text-strikethrough", "S", true},
    {"RichShrinkFont", "S&hrink Font", "Shrink font by one point", "", "", "A-", false},
    {"RichGrowFont", "&Grow Font", "Grow font by one point", "", "", "A+", false},
    {"RichTextColor", "Text &Color...", "Text color", "", "", "A", false},
    {"RichBackColor", "Text Bac&kground Color...", "Text background color", "", "", "ab", false},
    {"RichAlignLeft", "Align &Left", "Align left", "", "format-justify-left", "", true},
    {"RichAlignCenter", "C&enter", "Center", "", "format-justify-center", "", true},
    {"RichAlignRight", "Align &Right", "Align right", "", "format-justify-right", "", true},
    {"RichIndentMore", "I&ncrease Indent", "Increase indent", "", "format-indent-more", "", false},
    {"RichIndentLess", "&Decrease Indent", "Decrease indent", "", "format-indent-less", "", false},
}};

/// Tango, which the program's packages install, as PNG files (the desktop's own theme may hold
/// only SVG icons, which need a plugin to draw).
QIcon tangoIcon(const QString& name)
{
    // Every file found, under every search path and size, is added, so the icon may hold several
    // sizes; an icon with no sizes at all tells icon() to fall back to the drawn one.
    QIcon icon;
    for (const QString& root : QIcon::themeSearchPaths())
        for (const char* size : {"16x16", "22x22", "24x24", "32x32"}) {
            // For example root R, size "22x22" and name "format-text-bold" give
            // R/Tango/22x22/actions/format-text-bold.png.
            const QString file = root + QStringLiteral("/Tango/") + QLatin1String(size) + QStringLiteral("/actions/") +
                                 name + QStringLiteral(".png");
            if (QFileInfo::exists(file))
                icon.addFile(file);
        }
    return icon;
}

/// A letter icon for the commands no icon theme has (and the fallback for the others).
QIcon drawnIcon(RichFormatActions::Command command)
{
    // The table is indexed by the Command value, so its rows must stay in the enum's order.
    const CommandInfo& info = Commands[static_cast<size_t>(command)];
    QIcon icon;
    // Three pixmap sizes let QIcon pick the nearest one for a toolbar or a menu.
    for (int size : {16, 22, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ink is read from the application palette once, when the icon is drawn; the pixmaps
        // keep that colour afterwards.
        const QColor ink = QApplication::palette().color(QPalette::WindowText);
        QFont font = QApplication::font();
        // Letters take three quarters of the height: 12 pixels at size 16.
        font.setPixelSize(size * 3 / 4);
        font.setBold(command == RichFormatActions::Bold || command == RichFormatActions::ShrinkFont ||
                     command == RichFormatActions::GrowFont || command == RichFormatActions::TextColor);
        font.setItalic(command == RichFormatActions::Italic);
        font.setUnderline(command == RichFormatActions::Underline);
        font.setStrikeOut(command == RichFormatActions::StrikeOut);
        const QRect box(0, 0, size, size);
        // Height of the colour bar under the colour glyphs, at least 2: 2 at size 16, 5 at size
        // 32.
        const int bar = std::max(2, size / 6);
        switch (command) {
        case RichFormatActions::ShrinkFont:
        case RichFormatActions::GrowFont: {
            const bool grow = command == RichFormatActions::GrowFont;
            // Grow draws a larger A than shrink: at size 22 it is 17 pixels against 13.
            font.setPixelSize(grow ? size * 4 / 5 : size * 3 / 5);
            painter.setFont(font);
            painter.setPen(ink);
            // The letter fills the left two thirds; the minus or plus sign goes to its right.
            painter.drawText(QRect(0, 0, size * 2 / 3, size), Qt::AlignCenter, QStringLiteral("A"));
            QPen pen(ink, std::max(1.5, size / 10.0));
            painter.setPen(pen);
            // A horizontal stroke of half-length r, centred 82% across and 30% down, makes the
            // minus; grow adds a vertical stroke through the same point. At size 16 that is centre
            // (13.1, 4.8) with r 2.4.
            const double cx = size * 0.82, cy = size * 0.3, r = size * 0.15;
            painter.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
            if (grow)
                painter.drawLine(QPointF(cx, cy - r), QPointF(cx, cy + r));
            break;
        }
        case RichFormatActions::TextColor:
        case RichFormatActions::BackColor: {
            const bool back = command == RichFormatActions::BackColor;
            // The background command shades the area above the bar, behind the glyph.
            if (back)
                painter.fillRect(QRect(1, 1, size - 2, size - bar - 2), QColor(255, 240, 120));
            painter.setFont(font);
            painter.setPen(ink);
            // The glyph is centred in the height above the bar, so the bar never covers it.
            painter.drawText(QRect(0, 0, size, size - bar), Qt::AlignCenter, QString::fromLatin1(info.glyph));
            painter.fillRect(QRect(1, size - bar, size - 2, bar), back ? QColor(230, 200, 0) : QColor(200, 0, 0));
            break;
        }
        default:
            painter.setFont(font);
            painter.setPen(ink);
            // Only the alignment and indent commands have an empty glyph and reach the line
            // drawing.
            if (*info.glyph)
                painter.drawText(box, Qt::AlignCenter, QString::fromLatin1(info.glyph));
            else {
                // Paragraph commands: lines of text placed as the command places them.
                const int lines = 4;
                for (int k = 0; k < lines; ++k) {
                    // Four lines spread evenly down the icon: at size 16 they sit at y 3, 6, 9 and
                    // 12.
                    const int y = size * (k + 1) / (lines + 1);
                    int from = 1, to = size - 1;
                    const int shortLen = size * 2 / 3;
                    switch (command) {
                    case RichFormatActions::AlignCenter:
                        // Centred: odd lines are two thirds wide and centred; at size 16 they run
                        // from 3 to 13.
                        if (k % 2) {
                            from = (size - shortLen) / 2;
                            to = from + shortLen;
                        }
                        break;
                    case RichFormatActions::AlignRight:
                        // Right: odd lines start so that they end at the same right edge as the
                        // full lines.
                        if (k % 2)
                            from = size - 1 - shortLen;
                        break;
                    case RichFormatActions::IndentMore:
                    case RichFormatActions::IndentLess:
                        // Indent: the two middle lines start halfway across, the first and last
                        // stay full.
                        if (k > 0 && k < lines - 1)
                            from = size / 2;
                        break;
                    default:
                        // Left alignment, the one remaining command: odd lines end at two thirds
                        // of the width.
                        if (k % 2)
                            to = shortLen;
                        break;
                    }
                    // Line thickness is size / 12, at least 1: 1 at size 16, 2 at size 32.
                    painter.fillRect(QRect(from, y - 1, to - from, std::max(1, size / 12)), ink);
                }
            }
            break;
        }
        // The painter is ended before the pixmap is copied into the icon, so the icon gets the
        // finished drawing.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon RichFormatActions::icon(Command command)
{
    const CommandInfo& info = Commands[static_cast<size_t>(command)];
    // Commands with an empty theme name go straight to the drawn icon.
    if (*info.themeName) {
        const QString name = QLatin1String(info.themeName);
        QIcon themed = QIcon::fromTheme(name);
        // A theme icon that reports no sizes is treated as missing, so the Tango files are tried
        // next.
        if (!themed.isNull() && !themed.availableSizes().isEmpty())
            return themed;
        themed = tangoIcon(name);
        if (!themed.availableSizes().isEmpty())
            return themed;
    }
    return drawnIcon(command);
}

// Parented to dialogParent so the actions, children of this object, go when that widget goes.
RichFormatActions::RichFormatActions(QWidget* dialogParent)
    : QObject(dialogParent)
    , m_dialogParent(dialogParent)
{
    for (int k = 0; k < CommandCount; ++k) {
        const CommandInfo& info = Commands[static_cast<size_t>(k)];
        // The loop index is the Command value, which is what the table and m_actions are indexed
        // by.
        auto* action = new QAction(icon(static_cast<Command>(k)), QString::fromLatin1(info.text), this);
        action->setObjectName(QString::fromLatin1(info.objectName));
        const QString shortcut = QString::fromLatin1(info.shortcut);
        QString tip = QString::fromLatin1(info.tip);
        if (!shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(shortcut));
            // The shortcut fires only while the focus is inside a widget the action has been added
            // to, or one of its children.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // The tip names the shortcut in the platform's own notation, for example "Bold
            // (Ctrl+B)".
            tip += QStringLiteral(" (") + QKeySequence(shortcut).toString(QKeySequence::NativeText) + QLatin1Char(')');
        }
        action->setToolTip(tip);
        action->setCheckable(info.checkable);
        // k is captured by value, so each action runs its own command.
        connect(action, &QAction::triggered, this, [this, k] { run(static_cast<Command>(k)); });
        m_actions[static_cast<size_t>(k)] = action;
    }
}

QList<QAction*> RichFormatActions::actions() const
{
    return QList<QAction*>(m_actions.begin(), m_actions.end());
}

void RichFormatActions::addBox(RichEdit* box)
{
    // Held as QPointer: a destroyed box reads as null in the loops that follow.
    m_boxes.append(box);
    box->installEventFilter(this);
    // The custom menu is used only while the commands are available; otherwise the box shows its
    // standard menu.
    box->setContextMenuPolicy(m_available ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& at) {
        // Checked again because availability can change after the connection is made.
        if (!m_available)
            return;
        QMenu* menu = createContextMenu(box);
        // The menu deletes itself once closed, so nothing here has to free it.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The request's position is in viewport coordinates, hence the mapping through the
        // viewport.
        menu->popup(box->viewport()->mapToGlobal(at));
    });
}

void RichFormatActions::setAvailable(bool available)
{
    m_available = available;
    // Disabled actions also ignore their shortcuts.
    for (QAction* action : m_actions)
        action->setEnabled(available);
    for (const QPointer<RichEdit>& box : m_boxes)
        if (box)
            box->setContextMenuPolicy(available ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

void RichFormatActions::setTarget(RichEdit* box)
{
    // Returning early keeps the same box from collecting duplicate connections.
    if (m_target == box)
        return;
    // The previous box's signals are dropped so it no longer moves the check marks.
    for (const QMetaObject::Connection& c : m_targetConnections)
        disconnect(c);
    m_targetConnections.clear();
    m_target = box;
    if (box) {
        m_targetConnections.append(
            connect(box, &QTextEdit::currentCharFormatChanged, this, &RichFormatActions::updateChecks));
        m_targetConnections.append(
            connect(box, &QTextEdit::cursorPositionChanged, this, &RichFormatActions::updateChecks));
    }
    // With a null box updateChecks returns at once and the check marks stay as they were.
    updateChecks();
}

QMenu* RichFormatActions::createContextMenu(RichEdit* box)
{
    // The menu's commands act on the box that was clicked, even if it has not had the focus yet.
    setTarget(box);
    QMenu* menu = box->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("RVAPopupMenu1"));
    menu->addSeparator();
    for (int k = 0; k < CommandCount; ++k) {
        // Separators before the size, colour, alignment and indent groups, following the table's
        // order.
        if (k == ShrinkFont || k == TextColor || k == AlignLeft || k == IndentMore)
            menu->addSeparator();
        menu->addAction(m_actions[static_cast<size_t>(k)]);
    }
    if (!m_menuExtras.isEmpty()) {
        menu->addSeparator();
        menu->addActions(m_menuExtras);
    }
    return menu;
}

bool RichFormatActions::eventFilter(QObject* watched, QEvent* event)
{
    // Only a focus-in on a box added here changes the target; losing the focus does not, so a
    // toolbar click still reaches the box last focused.
    if (event->type() == QEvent::FocusIn)
        for (const QPointer<RichEdit>& box : m_boxes)
            if (box == watched)
                setTarget(box);
    // The base result lets the box still receive its focus event.
    return QObject::eventFilter(watched, event);
}

void RichFormatActions::run(Command command)
{
    // Nothing is done while the commands are off or before any box has become the target.
    if (!m_available || !m_target)
        return;
    switch (command) {
    case Bold:
    case Italic:
    case Underline:
    case StrikeOut:
        toggleCharFormat(command);
        break;
    case ShrinkFont:
        changeFontSize(-1);
        break;
    case GrowFont:
        changeFontSize(1);
        break;
    case TextColor:
        chooseColor(false);
        break;
    case BackColor:
        chooseColor(true);
        break;
    // Leading and trailing edges, as the model keeps them (a right-to-left paragraph mirrors).
    case AlignLeft:
        m_target->setAlignment(Qt::AlignLeft);
        break;
    case AlignCenter:
        m_target->setAlignment(Qt::AlignHCenter);
        break;
    case AlignRight:
        m_target->setAlignment(Qt::AlignRight);
        break;
    case IndentMore:
        // Each step moves the paragraph's margin by IndentStep, 24 points.
        changeIndent(IndentStep);
        break;
    case IndentLess:
        changeIndent(-IndentStep);
        break;
    // CommandCount is not a command; it is listed so the switch covers the whole enum.
    case CommandCount:
        break;
    }
    // Refreshes the check marks from the format the command just set.
    updateChecks();
}

void RichFormatActions::toggleCharFormat(Command command)
{
    const QTextCharFormat current = m_target->currentCharFormat();
    QTextCharFormat change;
    switch (command) {
    case Bold:
        // Bold reads the box's weight and counts DemiBold or heavier as bold: then it sets Normal,
        // otherwise Bold.
        change.setFontWeight(m_target->fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
        break;
    case Italic:
        // The other three flip their flag as read from the current character format.
        change.setFontItalic(!current.fontItalic());
        break;
    case Underline:
        change.setFontUnderline(!current.fontUnderline());
        break;
    case StrikeOut:
        change.setFontStrikeOut(!current.fontStrikeOut());
        break;
    default:
        return;
    }
    // Merging sets only the one property: on a selection the other properties of each run are
    // kept, without one it changes the format typed next.
    m_target->mergeCurrentCharFormat(change);
}

void RichFormatActions::changeFontSize(double delta)
{
    auto sizeOf = [this](const QTextCharFormat& format) {
        const double size = format.fontPointSize();
        // A format with no point size of its own reads 0 or less; the document's default font size
        // stands in for it.
        return size > 0 ? size : m_target->document()->defaultFont().pointSizeF();
    };
    // Clamping to the model's range: growing 1638 gives 1639, clamped back to 1638, which equals
    // the old size, so nothing changes.
    auto clamped = [](double size) { return std::clamp(size, MinPointSize, MaxPointSize); };
    const QTextCursor selection = m_target->textCursor();
    // At the smallest or largest size there is nothing to change: no edit, nothing to undo.
    if (!selection.hasSelection()) {
        const double size = sizeOf(m_target->currentCharFormat());
        // For example size 1 with delta -1 clamps to 1 again, so there is nothing to set.
        if (clamped(size + delta) == size)
            return;
        QTextCharFormat change;
        change.setFontPointSize(clamped(size + delta));
        m_target->mergeCurrentCharFormat(change);
        return;
    }
    // Each run keeps its own size relation to the others: every run grows or shrinks by a point.
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    struct Piece {
        int start, end;
        double size;
    };
    QList<Piece> pieces;
    QTextDocument* document = m_target->document();
    // Walks from the block holding the selection start until a block begins at or after its end.
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to; block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Each fragment is cut to the selection: a fragment at 10 of length 8 with the
            // selection 12 to 15 gives 12 to 15.
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            const double size = sizeOf(fragment.charFormat());
            // Pieces are gathered before anything changes, so each size read is the one before the
            // command; runs already at a limit are left out.
            if (start < end && clamped(size + delta) != size)
                pieces.append({start, end, size});
        }
    // With no piece to change no edit block is opened, so the undo history gets nothing.
    if (pieces.isEmpty())
        return;
    QTextCursor edit(document);
    // The edit block makes all the pieces one undo step.
    edit.beginEditBlock();
    for (const Piece& piece : pieces) {
        QTextCursor part(document);
        part.setPosition(piece.start);
        part.setPosition(piece.end, QTextCursor::KeepAnchor);
        QTextCharFormat change;
        // Each piece moves from its own size: runs of 10 and 14 points become 11 and 15.
        change.setFontPointSize(clamped(piece.size + delta));
        part.mergeCharFormat(change);
    }
    edit.endEditBlock();
}

void RichFormatActions::chooseColor(bool background)
{
    // The picker takes the focus: the box's caret and selection are put back before the change.
    QPointer<RichEdit> box = m_target;
    // The caret and selection are saved before the picker opens, to be restored once it closes.
    const QTextCursor kept = box->textCursor();
    const QTextCharFormat current = box->currentCharFormat();
    // The picker starts from the current colour when one is set, else from white for a background
    // and black for text.
    const QColor initial =
        background ? (current.background().style() != Qt::NoBrush ? current.background().color() : QColor(Qt::white))
                   : (current.foreground().style() != Qt::NoBrush ? current.foreground().color() : QColor(Qt::black));
    const std::optional<QColor> chosen = Dialogs::color(
        background ? QStringLiteral("Text Background Color") : QStringLiteral("Text Color"), initial, m_dialogParent);
    // A cancelled picker, an invalid colour or a box destroyed meanwhile ends here with no change.
    if (!chosen || !chosen->isValid() || !box)
        return;
    box->setTextCursor(kept);
    QTextCharFormat change;
    if (background)
        change.setBackground(*chosen);
    else
        change.setForeground(*chosen);
    box->mergeCurrentCharFormat(change);
    // The picker took the focus; it is handed back to the box.
    box->setFocus();
}

void RichFormatActions::changeIndent(double delta)
{
    const QTextCursor selection = m_target->textCursor();
    QTextDocument* document = m_target->document();
    // The first and last paragraphs touched by the selection; with no selection both are the
    // caret's paragraph.
    const QTextBlock first = document->findBlock(selection.selectionStart());
    const QTextBlock last = document->findBlock(selection.selectionEnd());
    // Paragraphs already at the margin are left alone: no edit, nothing to undo.
    QList<QPair<QTextBlock, QTextBlockFormat>> changes;
    // Walks from first through last inclusive; the break below stops it after last.
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // A right-to-left paragraph is indented from the right.
        const bool rtl = format.layoutDirection() == Qt::RightToLeft;
        const double before = rtl ? format.rightMargin() : format.leftMargin();
        // Margins never go below 0: 12 with delta -24 becomes 0, and 0 stays 0, which is no
        // change.
        const double after = std::max(0.0, before + delta);
        if (after != before) {
            if (rtl)
                format.setRightMargin(after);
            else
                format.setLeftMargin(after);
            // Changes are collected first and applied below in a single edit block.
            changes.append({block, format});
        }
        if (block == last)
            break;
    }
    if (changes.isEmpty())
        return;
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (const auto& [block, format] : changes)
        QTextCursor(block).setBlockFormat(format);
    edit.endEditBlock();
}

void RichFormatActions::updateChecks()
{
    if (!m_target)
        return;
    const QTextCharFormat format = m_target->currentCharFormat();
    // Only the horizontal bits of the alignment are compared.
    const Qt::Alignment align = m_target->alignment() & Qt::AlignHorizontal_Mask;
    action(Bold)->setChecked(m_target->fontWeight() >= QFont::DemiBold);
    action(Italic)->setChecked(format.fontItalic());
    action(Underline)->setChecked(format.fontUnderline());
    action(StrikeOut)->setChecked(format.fontStrikeOut());
    action(AlignCenter)->setChecked(align & Qt::AlignHCenter);
    action(AlignRight)->setChecked(align & Qt::AlignRight);
    // Left counts as checked when neither centre, right nor justify is set, so a paragraph with
    // default alignment shows as left and a justified one shows none.
    action(AlignLeft)->setChecked(!(align & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)));
}

} // namespace qm::kit
