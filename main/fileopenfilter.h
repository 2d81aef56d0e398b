#pragma once

#include <QObject>
#include <QString>

// An event filter that turns the system's file-open events (a document handed to the running
// application by the desktop) into fileOpened and consumes them; every other event goes on as
// usual. The program installs it nowhere: files reach it through the command line and the
// single instance instead.
//
// Owned by its parent. GUI thread only.
class FileOpenFilter : public QObject
{
    Q_OBJECT

public:
    explicit FileOpenFilter(QObject* parent = nullptr);

signals:
    void fileOpened(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
