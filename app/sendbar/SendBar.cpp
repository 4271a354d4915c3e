// SPDX-License-Identifier: MIT
#include "SendBar.h"

#include "FieldBytes.h"
#include "LineEnd.h"
#include "MacroDialog.h"
#include "MacroPlayer.h"
#include "SendOutlet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kInvalidFieldStyle = QStringLiteral("QLineEdit { background-color: #ffb8b8; }");

// A macro's name is the user's own text; an ampersand in it is not a mnemonic.
QString buttonText(const QString& name)
{
    return QString(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

SendBar::SendBar(QWidget* parent) : QWidget(parent), player(new MacroPlayer(this))
{
    setAccessibleName(QStringLiteral("Send Bar"));
    // Its own height, whatever the window's: the window grows by it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    field = new QLineEdit(this);
    field->setAccessibleName(QStringLiteral("Send Line"));
    field->setPlaceholderText(QStringLiteral("Line to send"));
    // Room for a command, however many macros there are.
    field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 24);
    field->installEventFilter(this);
    auto* lineEndLabel = new QLabel(QStringLiteral("Line End:"), this);
    lineEnds = new QComboBox(this);
    lineEndLabel->setBuddy(lineEnds);
    lineEnds->setAccessibleName(QStringLiteral("Line End"));
    lineEnds->addItems(LineEnd::names());
    lineEnds->setCurrentIndex(LineEnd::kStartKind);
    hex = new QCheckBox(QStringLiteral("Hex"), this);
    hex->setAccessibleName(QStringLiteral("Hex"));
    sendButton = new QPushButton(QStringLiteral("Send"), this);
    sendButton->setAccessibleName(QStringLiteral("Send"));
    macrosButton = new QPushButton(QStringLiteral("Macros..."), this);
    macrosButton->setAccessibleName(QStringLiteral("Macros..."));

    // Clicking these leaves the keyboard where the user was typing, the field or a view.
    for (QWidget* control : {static_cast<QWidget*>(lineEnds), static_cast<QWidget*>(hex),
                             static_cast<QWidget*>(sendButton), static_cast<QWidget*>(macrosButton)})
        control->setFocusPolicy(Qt::TabFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(field, 1);
    layout->addWidget(lineEndLabel);
    layout->addWidget(lineEnds);
    layout->addWidget(hex);
    layout->addWidget(sendButton);
    macroBar = new QToolBar(this);
    macroBar->setAccessibleName(QStringLiteral("Macros"));
    macroBar->setMovable(false);
    macroBar->setFloatable(false);
    macroBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // In line with the bar's other buttons, without a tool bar's frame or margins around them.
    macroBar->setStyleSheet(QStringLiteral("QToolBar { border: none; }"));
    macroBar->layout()->setContentsMargins(0, 0, 0, 0);
    macroBar->layout()->setSpacing(2);
    // Before any macro's, the bar's only button is the one that opens the macros left out.
    if (auto* more = macroBar->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        more->setAccessibleName(QStringLiteral("More Macros"));
    layout->addWidget(macroBar);
    layout->addWidget(macrosButton);

    connect(field, &QLineEdit::returnPressed, this, &SendBar::send);
    connect(sendButton, &QPushButton::clicked, this, &SendBar::send);
    connect(field, &QLineEdit::textChanged, this, &SendBar::recheckField);
    connect(hex, &QCheckBox::toggled, this, &SendBar::recheckField);
    // Hex bytes go as they are, without a line end.
    connect(hex, &QCheckBox::toggled, lineEnds, &QWidget::setDisabled);
    connect(macrosButton, &QPushButton::clicked, this, &SendBar::editMacros);
    connect(player, &MacroPlayer::repeatingChanged, this, &SendBar::showRepeating);
    setOutlet(nullptr);
}

void SendBar::setOutlet(SendOutlet* newOutlet)
{
    outlet = newOutlet;
    player->setOutlet(outlet);
    sendButton->setEnabled(outlet);
    for (QAction* action : std::as_const(macroActions))
        action->setEnabled(outlet);
}

void SendBar::setMacros(const QList<Macro>& macros)
{
    QList<Macro> valid;
    for (const Macro& macro : macros) {
        if (macro.problem().isEmpty() && valid.size() < Macro::kMaxCount)
            valid.append(macro);
    }
    player->setMacros(valid);
    showMacroButtons();
}

const QList<Macro>& SendBar::macros() const
{
    return player->macros();
}

void SendBar::send()
{
    if (!outlet)
        return;
    const FieldBytes line = FieldBytes::fromText(field->text(), hex->isChecked());
    if (!line.isValid()) {
        markField(line.error());
        return;
    }
    const QByteArray lineEnd =
        hex->isChecked() ? QByteArray() : LineEnd::bytes(LineEnd::Kind(lineEnds->currentIndex()));
    outlet->offer(line.bytes() + lineEnd);
    sentLines.add(field->text());
    field->clear();
    // The next line is typed where this one was.
    field->setFocus();
}

void SendBar::pressMacro(int position)
{
    player->press(position);
}

void SendBar::editMacros()
{
    MacroDialog dialog(macros(), this);
    if (dialog.exec() == QDialog::Accepted)
        setMacros(dialog.macros());
}

void SendBar::showInWindow(bool shown)
{
    if (shown != isHidden())
        return;
    if (!shown)
        player->stopAll();
    // Ctrl+F1 to Ctrl+F12 are the macros' before any widget's, the console's and the views'
    // included, but only while the bar is there.
    if (shown)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    const int grown = shown ? sizeHint().height() : -height();
    setVisible(shown);
    QWidget* top = window();
    top->resize(top->width(), top->height() + grown);
}

bool SendBar::eventFilter(QObject* watched, QEvent* event)
{
    if (const int position = macroKey(watched, event); position >= 0) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            pressMacro(position);
        return true;
    }
    if (watched == field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            std::optional<QString> line;
            if (key->key() == Qt::Key_Up)
                line = sentLines.older(field->text());
            else if (key->key() == Qt::Key_Down)
                line = sentLines.newer();
            else
                return QWidget::eventFilter(watched, event);
            if (line)
                field->setText(*line);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int SendBar::macroKey(QObject* watched, QEvent* event) const
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return -1;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int position = key->key() - Qt::Key_F1;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier || position < 0 ||
        position >= macros().size())
        return -1;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget && widget->window() == window() ? position : -1;
}

void SendBar::showMacroButtons()
{
    qDeleteAll(macroActions);
    macroActions.clear();
    for (int position = 0; position < macros().size(); ++position) {
        const Macro& macro = macros().at(position);
        auto* action = new QAction(buttonText(macro.name), macroBar);
        action->setIconText(action->text());
        action->setToolTip(QStringLiteral("Ctrl+F%1").arg(position + 1));
        action->setCheckable(macro.period != std::chrono::milliseconds::zero());
        action->setEnabled(outlet);
        // Checked follows the player, never the click itself.
        connect(action, &QAction::triggered, this, [this, action, position] {
            action->setChecked(player->isRepeating(position));
            pressMacro(position);
        });
        macroBar->addAction(action);
        macroActions.append(action);
        auto* button = qobject_cast<QToolButton*>(macroBar->widgetForAction(action));
        button->setAccessibleName(macro.name);
        // Raised, as the bar's other buttons; pressing one leaves the keyboard where the user was
        // typing.
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::TabFocus);
    }
}

void SendBar::showRepeating(int position, bool repeating)
{
    if (position < macroActions.size())
        macroActions.at(position)->setChecked(repeating);
}

void SendBar::markField(const QString& problem)
{
    field->setStyleSheet(kInvalidFieldStyle);
    field->setToolTip(problem);
}

void SendBar::recheckField()
{
    // Red only once a send was refused, so a half-typed escape is not flagged while it is typed;
    // the mark goes as soon as the field reads right.
    if (field->styleSheet().isEmpty())
        return;
    const FieldBytes line = FieldBytes::fromText(field->text(), hex->isChecked());
    if (!line.isValid()) {
        markField(line.error());
        return;
    }
    field->setStyleSheet(QString());
    field->setToolTip(QString());
}
