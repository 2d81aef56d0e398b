#pragma once

#include <QStringList>
#include <QTabWidget>

class BrowserTabBar;

// The main window's tabs of open documents, on a BrowserTabBar whose "+" square asks for files
// to open (addFileClicked). Keeps the absolute paths of the open documents in tab order, one
// entry per tab, so that an already open document can be found by its path; closing a tab
// deletes its widget at once and reports when no tab is left (allTabClosed).
//
// Owns its tab bar and the tabs' widgets. GUI thread only.
class BrowserTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    // The dynamic property that carries the source path of a plug-in's own document widget.
    static constexpr char sourceFilePathProperty[] = "sourceFilePath";

    explicit BrowserTabWidget(QWidget* parent = nullptr);
    ~BrowserTabWidget() override;

    BrowserTabBar* browserTabBar() const { return m_browserTabBar; }

    // Appends the path after a tab was added, unless the very same path is listed already.
    void addOpenFile(const QString& absolutePath);
    // Entry i is the path of tab i.
    const QStringList& openFiles() const { return m_openFiles; }

    // Forgets the tab's document path, removes the tab and deletes its widget.
    void onTabCloseRequested(int index);

    // The file a tab's document was opened from; empty for a page that names none.
    static QString sourcePathOf(const QWidget* page);

signals:
    void allTabClosed();
    void addFileClicked();

private:
    BrowserTabBar* m_browserTabBar = nullptr;
    QStringList m_openFiles;
};
