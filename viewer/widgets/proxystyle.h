#pragma once

#include <QProxyStyle>

namespace zelmora {

// Qt's default style, with menus that can be made scrollable. Owned by whoever installs it;
// GUI thread only.
class ProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    bool scrollableMenus() const { return m_scrollableMenus; }
    void setScrollableMenus(bool scrollableMenus);

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    bool m_scrollableMenus = false;
};

} // namespace zelmora
