// SPDX-License-Identifier: MIT
#ifndef OUTSIDETEXT_H
#define OUTSIDETEXT_H

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Text that comes from outside the program (files and their names, devices and their USB strings,
// the network, the command line) as it may be shown. Every widget that shows such a text takes it
// as plain text, never as rich text, so markup in it stays characters; and its control characters
// show as escapes ("\x1b", "\u202e"), so it can neither break a message into lines of its own, nor
// turn around, nor pass for another name.
namespace OutsideText {

// The text with its control characters escaped, line breaks included.
QString shown(QStringView text);
// Bytes read as UTF-8, escaped as shown() does; a byte that is no part of a valid sequence shows as
// "\xNN", so a name that is no UTF-8 can still be told apart from another.
QString shownBytes(QByteArrayView bytes);
// A whole message with outside text in it, for a message box: escaped as shown() does but for the
// line breaks, which are the message's own; its outside parts were escaped when it was put together.
QString shownMessage(QStringView message);

} // namespace OutsideText

#endif
