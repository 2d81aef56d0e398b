#pragma once

#include <QStringList>

// The body of a message that lists what went wrong, one line each: at most a screenful of lines,
// then how many more there were, so that a flood of failures still fits a message box.
QString messageList(const QStringList& lines);
