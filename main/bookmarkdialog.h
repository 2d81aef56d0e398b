#pragma once

#include <QDialog>
#include <QString>

class QPaintEvent;

// Asks for the name of a new bookmark on one page of a document and stores it with
// BookmarkStore. It is not a window of its own: a frameless child laid over its parent (the
// document tab), covering the parent's rectangle as it was at construction, dimming it and
// showing a small card in the middle. The parent owns it until it closes, when it deletes
// itself. Its texts are fixed and not translated. GUI thread only.
class BookmarkDialog : public QDialog
{
public:
    // fileName is the document's file name without folder, the key of the bookmark; page is
    // 1-based.
    BookmarkDialog(const QString& fileName, int page, QWidget* parent = nullptr);
    ~BookmarkDialog() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Stores the bookmark under name and closes; an empty name is refused and the dialog stays.
    void addBookmark(const QString& name);

    QString m_fileName;
    int m_page = 0;
};
