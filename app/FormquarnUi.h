#ifndef FORMQUARNUI_H
#define FORMQUARNUI_H

class QMainWindow;
class QTabWidget;
class QWidget;
class TerminalView;

// The window's definition: every control with its start properties, as a form designer holds it.
// The window owns the widgets through Qt's parent chain; these are non-owning pointers.
class FormquarnUi {
public:
    void setupUi(QMainWindow* window);

    QTabWidget* tabPagerClient = nullptr;
    QWidget* tabPagerText = nullptr;
    QWidget* tabPagerHex = nullptr;
    TerminalView* memoText = nullptr;
    TerminalView* memoHex = nullptr;
};

#endif
