#pragma once

#include <QMainWindow>

namespace Ui {
class frmMain;
}

// The one main window. It owns every piece of connection and job state and glues the
// pure units (protocol, parsing, geometry) to the widgets. Its members are spread over
// one source file per concern; each block below names its concern and its file.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // ---- Window core: construction, timers, window events, controls state (app/frmmain.cpp)
private:
    Ui::frmMain *ui;

    // ---- Link: connect, disconnect, port list, Pakt receive (dialogue/)

    // ---- Command queue and sender (dialogue/)

    // ---- Status reports (dialogue/)

    // ---- Replies and feature replies (dialogue/)

    // ---- Job control (dialogue/)

    // ---- Program files and editing (app/frmmain_program.cpp)

    // ---- 3D view and drawers (app/)

    // ---- Heightmap (app/frmmain_heightmap.cpp)

    // ---- Manual control: jog, spindle, overrides, zeroing (app/frmmain_manual.cpp)

    // ---- Layout: panels, console, splitters (app/frmmain_layout.cpp)

    // ---- Settings load, save, apply (settings/)

    // ---- Handwheel and tool setter (handwheel/)
};
