#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

// Probing workflows as values: a workflow and its parameters become a planned list of
// moves; the controller's lines drive it one command at a time; the touches give the edge,
// corner or centre. The window only sends the commands and shows the words.
//
// Safety by construction: every move is relative ("G91" in the command itself) and bounded;
// every probing move is G38.2; after each touch the tip retracts before anything else; a
// second, slow touch measures; any alarm, error, failed probe, reset or lost link ends the
// sequence with no further command. Moves between touches are G38.3, so meeting something
// unexpected stops them and ends the sequence too.
namespace Probing {

enum class Workflow { ZPlate, Edge, Corner, HoleCentre, BossCentre };

constexpr int axisX = 0;
constexpr int axisY = 1;
constexpr int axisZ = 2;

struct Parameters
{
    Workflow workflow = Workflow::ZPlate;
    // Edge: the axis probed and the direction the tip moves (+1 or -1).
    int edgeAxis = axisX;
    int edgeDirection = 1;
    // Corner: the side of the stock on X and on Y (-1 = the low side, +1 = the high side);
    // the tip starts outside that corner, diagonally, below the top, closer to each face
    // than half the search distance.
    int cornerSideX = -1;
    int cornerSideY = -1;
    bool cornerTop = false;   // also touch the top for Z

    double tipDiameter = 2.0;
    double plateThickness = 0.0;  // Z plate: the plate's thickness
    double searchDistance = 10.0; // the longest fast probing move (and margins)
    double fastFeed = 100.0;      // mm/min
    double slowFeed = 20.0;       // mm/min
    double retractDistance = 2.0;
    double featureSize = 20.0;    // hole or boss: its approximate diameter
    // Boss: how far below the start (above the boss) its sides are touched. Corner with the
    // top: at most how far below the top the tip starts.
    double depth = 5.0;
};

// What is wrong with the parameters, in words; empty when they can be used.
QString parameterProblem(const Parameters &parameters);

struct Position
{
    std::array<double, 3> axes{};
};

// One touch: where the fast and the slow probing moves stopped, machine coordinates.
struct Touch
{
    int axis = axisX;
    int direction = 1;
    Position fast;
    Position slow;
    double spread() const;
};

// One planned move. Moves between touches may depend on the touches so far (to the middle
// of two touches); their distance is computed when they are sent.
struct Move
{
    enum class Kind { FastProbe, SlowProbe, Retract, Travel };
    Kind kind = Kind::Travel;
    int axis = axisX;
    double distance = 0.0; // signed; for a computed move, filled in when sent
    std::function<double(const QVector<Touch> &)> target; // machine coordinate on axis, when set
    QString targetWords;   // how the preview names a computed target
    double feed = 0.0;
};

// The measured point and which axes it holds, in machine coordinates with the tip's radius
// taken into account.
struct Result
{
    std::array<bool, 3> measured{};
    Position position;
    double spread = 0.0; // the largest spread between a fast and a slow touch
};

// The work position each measured axis takes so that its zero lies at the result, for a
// machine now at machine (millimetres); in inches when the parser is in G20.
std::array<std::optional<double>, 3> zeroPositions(const Result &result, const Position &machine, bool inches);

class Sequence
{
public:
    enum class Outcome { None, Send, Finished, Failed };
    struct Step
    {
        Outcome outcome = Outcome::None;
        QString command; // with Send
        QString message; // with Failed: why
    };

    // With reportsInInches the controller's "[PRB:…]" positions are in inches ($13=1).
    explicit Sequence(const Parameters &parameters, bool reportsInInches = false);

    // The planned moves in words and numbers, one a line, for the preview.
    QStringList preview() const;

    // The first command: "$G", whose reply gives the modes to restore.
    Step start();
    // A line of the reply to the sequence's own command ("[GC:…]", "[PRB:…]").
    void onReplyLine(const QString &line);
    // The sequence's own command answered: response is its whole reply, ending in "ok" or
    // an error.
    Step onAnswered(const QString &response);
    // An alarm, whatever command it came with.
    Step onAlarm(int code);
    // The sequence ends at once: a reset, a lost link or Stop.
    Step abandon(const QString &why);

    bool isRunning() const { return m_running; }
    // The parser modes the sequence found ("G90G21"), empty before the "$G" reply.
    QString restoreCommand() const { return m_restore; }
    const QVector<Touch> &touches() const { return m_touches; }
    // The console lines of the touches not yet taken.
    QStringList takeTouchLines();
    std::optional<Result> result() const { return m_result; }

private:
    void plan();
    void planTouch(int axis, int direction, double distance);
    void planTravel(int axis, double distance);
    void planTravelTo(int axis, std::function<double(const QVector<Touch> &)> target, const QString &words);
    void planEdgePair(int axis, double size);
    void planBossPair(int axis, double size);
    int touchesPlanned() const;
    Step sendCurrent();
    Step advance();
    QString probeProblem() const;
    void recordProbe(const Position &where);
    Step fail(const QString &why);
    Result computeResult() const;
    double radius() const { return m_parameters.tipDiameter / 2.0; }

    Parameters m_parameters;
    double m_reportScale = 1.0; // to millimetres
    QVector<Move> m_moves;
    QVector<Touch> m_touches;
    QStringList m_touchLines;
    int m_current = -1; // -1: the "$G" query
    bool m_running = false;
    std::optional<bool> m_probeTouched; // the current move's "[PRB:…]", once seen
    Position m_probeAt;
    QString m_restore;
    Position m_position;   // known after the first probe
    std::optional<Result> m_result;
};

} // namespace Probing
