// SPDX-License-Identifier: MIT
#include "SendBar.h"

#include "FieldBytes.h"
#include "LineEnd.h"
#include "MacroDialog.h"
#include "MacroPlayer.h"
#include "SendOutlet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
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
    field = new QLineEdit(this);
    field->setAccessibleName(QStringLiteral("Send Line"));
    field->setPlaceholderText(QStringLiteral("Line to send"));
    field->installEventFilter(this);
    lineEnds = new QComboBox(this);
    lineEnds->setAccessibleName(QStringLiteral("Line End"));
    lineEnds->addItems(LineEnd::names());
    lineEnds->setCurrentIndex(LineEnd::kStartKind);
    hex = new QCheckBox(QStringLiteral("Hex"), this);
    hex->setAccessibleName(QStringLiteral("Hex"));
    sendButton = new QPushButton(QStringLiteral("Send"), this);
    sendButton->setAccessibleName(QStringLiteral("Send"));
    macrosButton = new QPushButton(QStringLiteral("Macros..."), this);
    macrosButton->setAccessibleName(QStringLiteral("Macros..."));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(field, 1);
    layout->addWidget(lineEnds);
    layout->addWidget(hex);
    layout->addWidget(sendButton);
    macroRow = new QHBoxLayout;
    macroRow->setSpacing(2);
    layout->addLayout(macroRow);
    layout->addWidget(macrosButton);

    // The shortcuts live with the bar, so they are gone with it when it is hidden.
    for (int position = 0; position < Macro::kMaxCount; ++position) {
        auto* press = new QAction(this);
        press->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_F1 + position)));
        press->setShortcutContext(Qt::WindowShortcut);
        connect(press, &QAction::triggered, this, [this, position] { pressMacro(position); });
        addAction(press);
    }

    connect(field, &QLineEdit::returnPressed, this, &SendBar::send);
    connect(sendButton, &QPushButton::clicked, this, &SendBar::send);
    connect(field, &QLineEdit::textChanged, this, &SendBar::recheckField);
    connect(hex, &QCheckBox::toggled, this, &SendBar::recheckField);
    connect(macrosButton, &QPushButton::clicked, this, &SendBar::editMacros);
    connect(player, &MacroPlayer::repeatingChanged, this, &SendBar::showRepeating);
    setOutlet(nullptr);
}

void SendBar::setOutlet(SendOutlet* newOutlet)
{
    outlet = newOutlet;
    player->setOutlet(outlet);
    sendButton->setEnabled(outlet);
    for (QToolButton* button : std::as_const(macroButtons))
        button->setEnabled(outlet);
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

bool SendBar::eventFilter(QObject* watched, QEvent* event)
{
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

void SendBar::showMacroButtons()
{
    qDeleteAll(macroButtons);
    macroButtons.clear();
    for (int position = 0; position < macros().size(); ++position) {
        const Macro& macro = macros().at(position);
        auto* button = new QToolButton(this);
        button->setText(buttonText(macro.name));
        button->setAccessibleName(macro.name);
        button->setToolTip(QStringLiteral("Ctrl+F%1").arg(position + 1));
        button->setCheckable(macro.period != std::chrono::milliseconds::zero());
        // Pressing a macro leaves the keyboard where the user was typing.
        button->setFocusPolicy(Qt::TabFocus);
        button->setEnabled(outlet);
        // Checked follows the player, never the click itself.
        connect(button, &QToolButton::clicked, this, [this, button, position] {
            button->setChecked(player->isRepeating(position));
            pressMacro(position);
        });
        macroRow->addWidget(button);
        macroButtons.append(button);
    }
}

void SendBar::showRepeating(int position, bool repeating)
{
    if (position < macroButtons.size())
        macroButtons.at(position)->setChecked(repeating);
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
