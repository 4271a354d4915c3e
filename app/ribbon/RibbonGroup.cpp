// SPDX-License-Identifier: MIT
#include "RibbonGroup.h"

#include <QLabel>
#include <QVBoxLayout>

// Stacks an empty body over a centred caption. The stretch of 1 gives the body the spare height;
// it has no layout yet, so whoever fills body() must give it one.
RibbonGroup::RibbonGroup(const QString& caption, QWidget* parent)
    : QFrame(parent), bodyWidget(new QWidget(this)), captionLabel(new QLabel(caption, this))
{
    setObjectName(QStringLiteral("ribbonGroup"));
    captionLabel->setObjectName(QStringLiteral("ribbonGroupCaption"));
    captionLabel->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(0);
    layout->addWidget(bodyWidget, 1);
    layout->addWidget(captionLabel);
}

QString RibbonGroup::caption() const
{
    return captionLabel->text();
}
