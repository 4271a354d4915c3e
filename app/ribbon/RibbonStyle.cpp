// SPDX-License-Identifier: MIT
#include "RibbonStyle.h"

// Returns one Qt style sheet, held as a single constant string, that colours the window from the
// ribbon down to the status bar. Parts that exist once, or that must differ from their kind, are
// matched by object name, such as #buttonBig or #menuHeading, so a widget takes such a look only
// while its objectName is spelled exactly as here. The main window, menus and status bar are
// matched by class, so those rules reach every such widget under the one the sheet is set on.
// Nothing is computed: each call gives the same text, and states such as hover are resolved by Qt.
QString ribbonStyleSheet()
{
    // The raw string ends at the first closing parenthesis followed by a double quote, so no rule
    // may contain that pair. Where rules tie in weight the later one wins: a checked tool button
    // under the mouse turns orange because :checked stands after :hover. Transparent 1px borders
    // hold the room that hover colours fill, so nothing shifts. The selected ribbon tab's bottom
    // border matches the pane's top colour, and the pane's -1px offset joins the two. Stops as
    // close as 0.4 and 0.41 draw a hard edge. A change of noMatch at run time shows only after the
    // field is polished again.
    return QStringLiteral(R"(
QMainWindow { background: #bfdbff; }

#ribbonPager {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #c4ddff);
}
#ribbonCaptionBar {
    color: #3e6aaa;
    font-weight: bold;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e4eefb, stop:0.5 #d3e3f8, stop:1 #c2d7f2);
    border-bottom: 1px solid #a3bde3;
}
/* Room left of the tabs for the application button, which overlaps caption bar and tab row. */
#ribbonPages::tab-bar { left: 60px; }
#ribbonPages::pane {
    border: 1px solid #8db2e3;
    border-radius: 3px;
    top: -1px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e7f2ff, stop:0.2 #d9e8fb, stop:1 #c7dcf7);
}
#ribbonPages > QTabBar::tab {
    color: #15428b;
    padding: 3px 14px;
    margin-right: 2px;
    border: 1px solid transparent;
    border-top-left-radius: 3px;
    border-top-right-radius: 3px;
}
#ribbonPages > QTabBar::tab:hover:!selected {
    border-color: #a9c6ec;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f2f8ff, stop:1 #d9e8fb);
}
#ribbonPages > QTabBar::tab:selected {
    border-color: #8db2e3;
    border-bottom-color: #e7f2ff;
    background: #e7f2ff;
}

#ribbonGroup {
    border: 1px solid #9ebfdb;
    border-radius: 3px;
    margin: 2px 1px 2px 1px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ecf4ff, stop:0.75 #dbe8f9, stop:1 #c7dbf5);
}
#ribbonGroupCaption {
    color: #3e6aaa;
    padding: 1px 4px;
    border-bottom-left-radius: 3px;
    border-bottom-right-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c2d9f0, stop:1 #b1cbe8);
}
#ribbonGroup QLabel, #ribbonGroup QCheckBox, #ribbonGroup QRadioButton { color: #15428b; background: transparent; }
#ribbonGroup QToolButton {
    color: #15428b;
    border: 1px solid transparent;
    border-radius: 3px;
    padding: 2px;
    background: transparent;
}
#ribbonGroup QToolButton:hover {
    border-color: #dbce99;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fffbe6, stop:0.4 #ffe9a8, stop:0.41 #ffd766, stop:1 #ffe9a0);
}
#ribbonGroup QToolButton:pressed, #ribbonGroup QToolButton:checked {
    border-color: #c2a96a;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f8c98c, stop:0.4 #fbb366, stop:0.41 #f99c3a, stop:1 #fdc372);
}
#ribbonGroup QToolButton:disabled { color: #8d9fb8; }
#ribbonGroup QToolButton[popupMode="1"] { padding-right: 14px; }
#ribbonGroup QToolButton::menu-button {
    width: 12px;
    border: 1px solid transparent;
    border-left-color: #c5d5ea;
}
#ribbonGroup QToolButton::menu-button:hover { border-color: #dbce99; background: #ffe9a8; }
#ribbonGroup QComboBox {
    combobox-popup: 0; /* a plain list of 8 rows, not the style's own popup */
    color: #000000;
    border: 1px solid #abc1de;
    border-radius: 2px;
    padding: 1px 4px;
    background: #ffffff;
    min-height: 17px;
}
#ribbonGroup QComboBox:hover { border-color: #e3c56e; }
#editFind {
    color: #000000;
    border: 1px solid #abc1de;
    border-radius: 2px;
    padding: 1px 4px;
    background: #ffffff;
    min-height: 17px;
}
/* A search that found nothing, told by the field's look rather than a box. */
#editFind[noMatch="true"] { border-color: #c24a4a; background: #ffdcdc; }
#ribbonGroup QComboBox::drop-down {
    width: 14px;
    border-left: 1px solid #c5d5ea;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8fd, stop:1 #dce7f5);
}
#ribbonGroup QComboBox::down-arrow {
    width: 0;
    height: 0;
    border-left: 3px solid transparent;
    border-right: 3px solid transparent;
    border-top: 4px solid #15428b;
}

#buttonBig {
    border: 1px solid #5a7bb0;
    border-radius: 24px;
    background: qradialgradient(cx:0.5, cy:0.25, radius:0.75, fx:0.5, fy:0.2,
                                stop:0 #c8dcff, stop:0.45 #5d8fdb, stop:0.5 #2b5cb8, stop:1 #5d9bf0);
}
#buttonBig:hover {
    background: qradialgradient(cx:0.5, cy:0.25, radius:0.75, fx:0.5, fy:0.2,
                                stop:0 #fff2c8, stop:0.45 #f9b94a, stop:0.5 #e5841d, stop:1 #fcc769);
}
#buttonBig:pressed {
    background: qradialgradient(cx:0.5, cy:0.25, radius:0.75, fx:0.5, fy:0.2,
                                stop:0 #ffd9a8, stop:0.45 #ee8f2c, stop:0.5 #c95e10, stop:1 #f2a33e);
}
#buttonBig::menu-indicator { image: none; width: 0; }

QMenu {
    color: #15428b;
    border: 1px solid #9ebfdb;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #e9eef5, stop:0.06 #e9eef5, stop:0.061 #fafafa, stop:1 #fafafa);
    padding: 2px;
}
QMenu::item { padding: 5px 24px 5px 28px; border: 1px solid transparent; }
QMenu::item:selected {
    border-color: #dbce99;
    border-radius: 2px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fffbe6, stop:1 #ffe59a);
}
QMenu::item:disabled { color: #8d9fb8; }
QMenu::separator { height: 1px; background: #c5d5ea; margin: 3px 4px 3px 28px; }
QMenu::indicator { width: 13px; height: 13px; left: 6px; }
#menuButtonBig, #menuButtonBig QMenu { font-size: 10pt; }
#menuButtonBig::item { padding: 9px 30px 9px 14px; }
#menuButtonBig::separator { margin-left: 4px; }
#menuHeading {
    color: #15428b;
    font-weight: bold;
    padding: 5px 10px;
    border-bottom: 1px solid #c5d5ea;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eef3fa, stop:1 #dde7f4);
}
#menuButtons {
    border-top: 1px solid #9ebfdb;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dbe7f6, stop:1 #c4d8f2);
}
#menuButtons QPushButton {
    color: #15428b;
    border: 1px solid #8db2e3;
    border-radius: 2px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d9e6f7);
}
#menuButtons QPushButton:hover {
    border-color: #dbce99;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fffbe6, stop:1 #ffe59a);
}

#tabPagerClient::pane { border: 1px solid #8db2e3; background: #ffffff; }
#tabPagerClient > QTabBar::tab {
    color: #15428b;
    padding: 10px 4px;
    margin-bottom: 2px;
    border: 1px solid #a9c6ec;
    border-right: none;
    border-top-left-radius: 3px;
    border-bottom-left-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #e3efff, stop:1 #c4ddff);
}
#tabPagerClient > QTabBar::tab:selected {
    border-color: #8db2e3;
    background: #ffffff;
}

QStatusBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d7e6f9, stop:1 #b9d1f0);
    border-top: 1px solid #8db2e3;
}
QStatusBar::item { border: none; }
QStatusBar QLabel { color: #15428b; padding: 0 6px; border-right: 1px solid #a3bde3; }
QStatusBar QLabel:disabled { color: #8d9fb8; }
)");
}
