#pragma once

#include "gcodeinterpreter.h"
#include "grblsettings.h"
#include "lineassembler.h"
#include "motionplanner.h"
#include "receivebuffer.h"
#include "simoptions.h"
#include "statusreport.h"

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <deque>
#include <functional>

namespace mirabel::sim {

// A GRBL 1.1 controller in software (or its grblHAL variant): receive buffer, line reader,
// parser, planner and motion in scaled time, real-time bytes, reports and alarms. It is fed
// with the host's bytes and emits the lines it sends, one at a time and without terminator;
// a front end (pseudo-terminal or TCP) carries them. Everything runs on the caller's thread.
class GrblSimulator : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Run, Hold, Jog, Alarm, Door, Check, Home, Sleep, Tool };

    explicit GrblSimulator(const SimOptions &options = SimOptions(), QObject *parent = nullptr);
    ~GrblSimulator() override;

    // Powers up: banner, then the motion clock runs.
    void start();
    // Lets simulated time pass without the clock, for runs faster than any time scale.
    void advanceClock(double seconds);
    double simulatedTime() const { return m_simTime; }
    // '?', '!', '~', 0x18 and every byte from 0x80 up never enter the receive buffer.
    static bool isRealtime(unsigned char byte);
    // Bytes from the host in the plain protocol: real-time bytes act at once, the rest go
    // through the receive buffer.
    void receive(const QByteArray &bytes);
    // Applies the output noise of the options to bytes on their way out.
    QByteArray garble(const QByteArray &bytes);

    // Records for tests and for the operator.
    QByteArrayList receivedLines() const { return m_receivedLines; }
    // Every real-time byte received, in order.
    QByteArray realtimeBytesReceived() const { return m_realtimeReceived; }
    qint64 bytesLost() const { return m_receiveBuffer.bytesLost(); }
    Axes machinePosition() const { return m_planner.position(); }
    Axes workPosition() const;
    State state() const { return m_state; }
    QByteArray stateText() const; // as a status report shows it
    int queuedBlocks() const { return m_planner.capacity() - m_planner.freeBlocks(); }
    int feedOverride() const { return m_feedOverride; }
    int spindleOverride() const { return m_spindleOverride; }
    int rapidOverride() const { return m_rapidOverride; }
    const SimOptions &options() const { return m_options; }
    GrblSettings &settings() { return m_settings; }
    const GcodeState &parserState() const { return m_gc; }

    // The work surface the probe touches: its machine Z as a function of machine X and Y.
    void setProbeSurface(std::function<double(double x, double y)> surface);
    void setSpeed(double speed) { m_options.speed = speed; }
    // The output noise from now on (a link that turns noisy after the connect).
    void setNoise(double rate) { m_options.noise = rate; }
    // The next count "ok" replies are never sent, as if the link had lost them.
    void loseNextReplies(int count) { m_repliesToLose = count; }

signals:
    void lineOut(const QByteArray &line);
    // The link is to be closed (fault injection); the front end does it.
    void dropLinkRequested();

private:
    enum class StepResult { Done, Wait, Abort };
    using Step = std::function<StepResult()>;

    void powerUp();
    void softReset();
    void reinitialise();
    void sendBanner();
    void send(const QByteArray &line) { emit lineOut(line); }
    void sendStatusReport(bool full = false);
    StatusSnapshot snapshot() const;

    // Real-time bytes.
    void handleRealtime(unsigned char byte);
    void feedHold();
    void cycleStart();
    void safetyDoor();
    void jogCancel();
    void changeOverride(int &value, int delta, int reset, int low, int high, unsigned char byte, unsigned char base);

    // The line reader and the execution of one line.
    void pump();
    bool readingSuspended() const;
    bool runSteps();
    bool takeLine(AssembledLine &line);
    void beginLine(const AssembledLine &line);
    void dispatch(const QByteArray &text);
    void reply(int status);
    void finishLine();

    int executeSystem(const QByteArray &text);
    int executeSettingOrUnknown(const QByteArray &text);
    int executeStartupLine(const QByteArray &text);
    void executeGcode(const QByteArray &text);
    int executeJog(const QByteArray &text);
    void scheduleHoming();
    void scheduleProbe(const ProbeMove &probe);
    void scheduleMoves(const std::vector<LinearMove> &moves);

    // Pieces of steps.
    Step syncStep();
    bool motionDone() const;
    bool withinTravel(const Axes &target) const;
    void raiseAlarm(int code);
    void raiseCriticalAlarm(int code);
    void stopSpindleAndCoolant();
    void applySpindle(int mode, double speed);
    bool probeContact(const Axes &position) const;

    // Motion in time.
    void tick();
    void advanceMotion(double dt);
    void updateMotionStates();
    bool motionAllowed() const;

    ParserConfig parserConfig() const;
    QByteArrayList offsetsReport() const;
    QByteArray banner() const;
    bool isHal() const { return m_options.firmware == Firmware::GrblHal; }

    SimOptions m_options;
    GrblSettings m_settings;
    ReceiveBuffer m_receiveBuffer;
    LineAssembler m_assembler;
    MotionPlanner m_planner;
    StatusReporter m_reporter;

    GcodeState m_gc;
    StoredOffsets m_stored;
    QByteArray m_startupLines[2];
    QByteArray m_userInfo;

    State m_state = State::Idle;
    bool m_criticalLock = false;
    bool m_jogCancelling = false;
    bool m_programPaused = false;
    bool m_toolAcknowledged = false;
    bool m_reportPending = false;
    int m_feedOverride = 100;
    int m_rapidOverride = 100;
    int m_spindleOverride = 100;
    int m_spindleMode = 5; // what the spindle does: 3, 4 or 5
    double m_spindleSpeed = 0.0;
    bool m_spindleStopped = false; // stopped by hand during a hold
    bool m_flood = false;
    bool m_mist = false;
    Axes m_probePosition{};
    bool m_probeSucceeded = false;
    std::function<double(double, double)> m_surface;

    std::deque<Step> m_steps;
    bool m_lineActive = false;
    int m_lineStatus = 0;
    int m_repliesToLose = 0;
    QByteArray m_replyPrefix; // ">line:" for start-up lines
    QByteArrayList m_startupQueue;
    std::function<void()> m_afterLine;
    int m_halRepeatedError = 0;
    bool m_pumping = false;

    qint64 m_linesReceived = 0;
    QByteArrayList m_receivedLines;
    QByteArray m_realtimeReceived;
    QFile m_record;
    QRandomGenerator m_noise;

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_simTime = 0.0;
};

} // namespace mirabel::sim
