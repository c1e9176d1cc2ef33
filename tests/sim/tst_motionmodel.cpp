// The time estimate and the virtual controller share one motion model: the estimate of a
// program and the controller's run of it take the same time, and both differ from the plain
// length-over-feed estimate where acceleration and corners matter.
#include "grblsimulator.h"
#include "programrun.h"
#include "timedrun.h"

#include "motion/lookaheadplanner.h"
#include "motion/machinelimits.h"
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "parser/programtime.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace mirabel::sim;

namespace {

using Settings = QVector<QPair<int, double>>;

// Gives one row that sets the modes and feed, then sides + 1 points. The first point leads in from
// the origin to X = radius, and i == sides comes back to it to close the shape. With 360 sides and
// radius 10 each side is about 0.17 mm long. The fixed four decimals matter: near-zero sines would
// otherwise print with an exponent, and E is no G-code letter here.
QByteArrayList polygon(int sides, double radius, double feed)
{
    QByteArrayList rows{"G21G90G1F" + QByteArray::number(feed)};
    for (int i = 0; i <= sides; ++i) {
        const double angle = 2 * M_PI * i / sides;
        rows << "X" + QByteArray::number(radius * std::cos(angle), 'f', 4) + "Y"
                    + QByteArray::number(radius * std::sin(angle), 'f', 4);
    }
    return rows;
}

// Feeds the rows to the timer in program order and takes the total from finish(), with no
// controller involved.
double planned(const QByteArrayList &rows, const motion::MachineLimits &limits)
{
    ProgramTimer timer(limits);
    for (const QByteArray &row : rows)
        timer.addRow(row);
    return timer.finish();
}

// Runs the same rows on a virtual controller of its own, so that no setting or position carries
// over between cases. The settings go in after start() and before the first row. A run that does
// not finish gives -1, which callers must check before comparing times.
double measured(const QByteArrayList &rows, const Settings &settings)
{
    GrblSimulator controller;
    controller.start();
    for (const auto &setting : settings)
        controller.settings().store(setting.first, setting.second);
    const TimedRun run = runTimed(controller, rows, 0.001, 36000);
    return run.finished ? run.seconds : -1;
}

// Every piece at its own feed, rapids at the axes' default rate.
double lengthOverFeed(const QByteArrayList &rows)
{
    // The 500 equals the default X rate in the machine listing test below. Limits are never passed
    // in here, so this estimate stays the same when a case changes the settings.
    GcodeLoadPipeline pipeline(500);
    QString command;
    for (const QByteArray &row : rows)
        pipeline.addLine(QString::fromLatin1(row), command);
    GcodeViewParse view;
    ProgramTimeEstimate estimate;
    pipeline.streamSegments(view, 0.1, false, [&estimate](const PathSegment &s) { estimate.add(s); });
    return double(estimate.seconds());
}

// The plan of a buffer against the plain pass, and against the same blocks planned apart: the
// blocks are read one by one from copies emptied front first (a pop plans nothing anew).
bool plansAlike(motion::LookAheadPlanner planner, motion::LookAheadPlanner other)
{
    std::vector<motion::PlannedBlock> blocks;
    std::vector<double> exits;
    for (; !planner.isEmpty(); planner.popFront(), other.popFront()) {
        if (other.isEmpty() || other.frontExitSpeed() != planner.frontExitSpeed())
            return false;
        blocks.push_back(planner.front());
        exits.push_back(planner.frontExitSpeed());
    }
    double nextEntrySq = 0.0;
    for (std::size_t i = blocks.size(); i-- > 1;) {
        const motion::PlannedBlock &block = blocks[i];
        const double previous = blocks[i - 1].nominal;
        nextEntrySq = std::min({block.maxJunctionSq, block.nominal * block.nominal, previous * previous,
                                nextEntrySq + 2.0 * block.accel * block.length});
        if (std::sqrt(nextEntrySq) != exits[i - 1])
            return false;
    }
    return other.isEmpty();
}

} // namespace

class tst_MotionModel : public QObject
{
    Q_OBJECT

private slots:
    void estimateAgreesWithTheController_data()
    {
        QTest::addColumn<QByteArrayList>("rows");
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<bool>("accelerationMatters");
        QByteArrayList shortSteps{"G21G91G1F3000"};
        // Each step is about 0.206 mm, so the 300 steps make about 62 mm. At 3000 mm/min that
        // would take about 1.2 s, but the direction changes at every joint.
        for (int i = 0; i < 300; ++i)
            shortSteps << (i % 2 ? "X0.2Y0.05" : "X0.2Y-0.05");
        QTest::newRow("short zigzag segments") << shortSteps << Settings() << true;
        QTest::newRow("fine polygon") << polygon(360, 10, 2000) << Settings() << true;
        QTest::newRow("square corners") << QByteArrayList{"G21G90G1X20F1500", "Y20", "X0", "Y0"} << Settings() << true;
        // The one case where ramps must not show: 100 mm at 1 mm/s takes 100 s, and at 10 mm/s²
        // the two ramps add only about 0.1 s.
        QTest::newRow("slow feed, long line") << QByteArrayList{"G21G1X100F60"} << Settings() << false;
        QTest::newRow("arcs") << QByteArrayList{"G21G90G0X10", "G2X-10Y0I-10J0F800", "G3X10Y0I10J0"}
                              << Settings() << true;
        // The same arcs as above, but $12 sets another arc tolerance, so both sides must take it
        // into account when they split the arcs.
        QTest::newRow("arcs with a coarse tolerance")
            << QByteArrayList{"G21G90G0X10", "G2X-10Y0I-10J0F800", "G3X10Y0I10J0"} << Settings{{12, 0.05}} << true;
        QTest::newRow("rapids") << QByteArrayList{"G21G0X-100", "Z-10", "X0"} << Settings() << true;
        // $110 to $112 set the rates and $120 to $122 the accelerations. The axes differ, so a
        // diagonal move is bound by whichever axis reaches its limit first.
        QTest::newRow("rapids on fast axes")
            << QByteArrayList{"G21G0X-100Y-50", "Z-10", "X0Y0Z0"}
            << Settings{{110, 3000}, {111, 2000}, {112, 800}, {120, 200}, {121, 150}, {122, 50}} << true;
        QTest::newRow("dwells") << QByteArrayList{"G21G1X10F600", "G4P1.5", "X0", "G4P0.25", "X5"} << Settings() << true;
        QTest::newRow("spindle changes stop the machine")
            << QByteArrayList{"G21G1X10F1200", "M3S1000", "X20", "M5", "X30"} << Settings() << true;
        // G38.3 ends without an alarm when nothing is touched, so the run covers the full distance
        // that the estimate counts. The tool never goes below Z-5.
        QTest::newRow("probe reaching no surface")
            << QByteArrayList{"G21G91G38.3Z-5F100", "G0Z5", "G38.3Z-5F100"} << Settings() << true;
        QTest::newRow("wide junction deviation") << polygon(120, 10, 3000) << Settings{{11, 0.2}} << true;
    }
    void estimateAgreesWithTheController()
    {
        QFETCH(QByteArrayList, rows);
        QFETCH(Settings, settings);
        QFETCH(bool, accelerationMatters);
        motion::MachineLimits limits;
        // A setting the limits refuse fails the case here; otherwise the estimate and the
        // controller would work from different machines.
        for (const auto &setting : settings)
            QVERIFY(limits.apply(setting.first, setting.second));
        const double estimate = planned(rows, limits);
        const double run = measured(rows, settings);
        // Tested before the comparison because -1 stands for an unfinished run. The tolerance
        // below is 0.2 % plus 10 ms, so a run of 100 s may be off by 0.21 s.
        QVERIFY2(run > 0, "the run did not end");
        // The run is measured in steps of a millisecond; every stop may cost one.
        QVERIFY2(std::fabs(estimate - run) <= 0.002 * run + 0.01,
                 qPrintable(QStringLiteral("planned %1 s, ran %2 s").arg(estimate).arg(run)));
        // Shows that the agreement above is not trivial: where acceleration matters, the plain
        // figure must miss the estimate by more than 5 %, and otherwise stay within 1 % of it.
        const double plain = lengthOverFeed(rows);
        if (accelerationMatters)
            QVERIFY2(std::fabs(plain - estimate) > 0.05 * estimate,
                     qPrintable(QStringLiteral("planned %1 s, length over feed %2 s").arg(estimate).arg(plain)));
        else
            QVERIFY(std::fabs(plain - estimate) < 0.01 * estimate);
    }

    // A probe that touches stops early; the estimate counts the whole distance.
    void probeMovesAreAnUpperBound()
    {
        // The probe alone would take 9 s for 30 mm at 200 mm/min. Contact has to cut the whole run
        // to less than 70 % of the estimate.
        const QByteArrayList rows{"G21G91G38.2Z-30F200", "G0Z5"};
        const double estimate = planned(rows, motion::MachineLimits());
        const double run = measured(rows, Settings());
        QVERIFY(run > 0);
        QVERIFY2(run < estimate * 0.7, qPrintable(QStringLiteral("planned %1 s, ran %2 s").arg(estimate).arg(run)));
    }

    void rowTimesAddUp()
    {
        ProgramTimer timer{motion::MachineLimits()};
        const QByteArrayList rows{"G21G1X10F600", "(just a comment)", "G4P2", "X0", "G1X5Q1", "M2"};
        for (const QByteArray &row : rows)
            timer.addRow(row);
        const double total = timer.finish();
        const std::vector<double> &ends = timer.rowEndSeconds();
        QCOMPARE(int(ends.size()), rows.size());
        QVERIFY(ends[0] > 1.0 && ends[0] < total);
        QCOMPARE(ends[1], ends[0]);
        QVERIFY(std::fabs(ends[2] - ends[0] - 2.0) < 1e-9);
        QVERIFY(ends[3] > ends[2]);
        QCOMPARE(ends[4], ends[3]); // refused: no motion
        QCOMPARE(ends[5], total);

        // Without the row ends kept the total is the same to the bit.
        ProgramTimer totalOnly{motion::MachineLimits(), ProgramTimer::ControllerBlocks,
                               ProgramTimer::RowEnds::NotKept};
        for (const QByteArray &row : rows)
            totalOnly.addRow(row);
        QCOMPARE(totalOnly.finish(), total);
        QVERIFY(totalOnly.rowEndSeconds().empty());
    }

    // Every entry the planner keeps, against a plain backward pass over the whole buffer from
    // the blocks' own corners, speeds and lengths, to the bit: whether it ends its pass early or
    // takes its blocks measured apart, nothing may change. Moves turn, run straight on, reverse,
    // come too short to plan and run at rapid, with the overrides changed and stops now and then.
    void plannerAgreesWithAPlainBackwardPass()
    {
        motion::LookAheadPlanner whole(15);
        motion::LookAheadPlanner halves(15);
        whole.setLimits(motion::MachineLimits());
        halves.setLimits(motion::MachineLimits());
        motion::Axes from{};
        for (int i = 0; i < 400; ++i) {
            motion::PlannedBlock block;
            block.target = from;
            const double step = i % 13 == 0 ? 1e-10 : 0.05 + 0.3 * (i % 4);
            block.target[i % 3 == 0 ? 1 : 0] += i % 11 == 0 ? -step : step;
            block.feed = 300 + 150 * (i % 6);
            block.kind = i % 17 == 0 ? motion::BlockKind::Rapid : motion::BlockKind::Feed;
            block.tag = i;
            if (i % 50 == 25) {
                whole.setOverrides(50 + i % 100, 100 - i % 75);
                halves.setOverrides(50 + i % 100, 100 - i % 75);
            }
            const bool planned = whole.push(from, block);
            QCOMPARE(motion::LookAheadPlanner::measure(halves.limits(), from, block) && halves.pushMeasured(block),
                     planned);
            if (planned)
                from = block.target;
            QVERIFY(plansAlike(whole, halves));
            // Now and then the machine stops and the buffer empties.
            while (whole.size() > (i % 40 == 39 ? 0 : 3 + i % 12)) {
                whole.popFront();
                halves.popFront();
            }
        }
    }

    // The buffer wraps round as blocks come and go, and grows when a caller pushes past its
    // capacity: the plan is the one of a buffer that never had to do either.
    void plannerBufferWrapsAndGrows()
    {
        motion::LookAheadPlanner small(2);
        motion::LookAheadPlanner roomy(64);
        small.setLimits(motion::MachineLimits());
        roomy.setLimits(motion::MachineLimits());
        motion::Axes from{};
        for (int i = 0; i < 40; ++i) {
            motion::PlannedBlock block;
            block.target = from;
            block.target[i % 2] += 1.0 + 0.25 * (i % 5);
            block.feed = 600 + 50 * (i % 7);
            block.tag = i;
            small.push(small.isEmpty() ? from : small.back().target, block);
            roomy.push(roomy.isEmpty() ? from : roomy.back().target, block);
            from = block.target;
            // Ever more blocks wait, past the small buffer's capacity once it has wrapped.
            while (small.size() > 1 + (i + 1) / 5) {
                QCOMPARE(small.front().tag, roomy.front().tag);
                QCOMPARE(small.frontExitSpeed(), roomy.frontExitSpeed());
                small.popFront();
                roomy.popFront();
            }
            QCOMPARE(small.size(), roomy.size());
            QCOMPARE(small.back().tag, i);
        }
    }

    void machineListing_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<double>("xRate");
        QTest::addColumn<double>("zAccel");
        QTest::addColumn<double>("deviation");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("problems");
        QTest::newRow("defaults") << QString() << 500.0 << 10.0 << 0.01 << 0.002 << 0;
        // $0 is no motion limit, yet it is passed over without a problem, so a full listing from a
        // controller can be read as it is.
        QTest::newRow("a $$ listing") << QStringLiteral("$0=10\n$11=0.020\n$12=0.005\n$110=3000.000\n$122=50\n")
                                      << 3000.0 << 50.0 << 0.02 << 0.005 << 0;
        QTest::newRow("comments and blanks")
            << QStringLiteral("; my router\n\n(saved)\n$110=1200 ; X\r\n$122 = 25\n") << 1200.0 << 25.0 << 0.01 << 0.002 << 0;
        // Each of the four lines is a problem of its own: a value that is no number, a line that
        // is no setting, and accelerations of zero and below. None of them changes a default.
        QTest::newRow("bad lines are named")
            << QStringLiteral("$110=fast\nhello\n$122=0\n$120=-5\n") << 500.0 << 10.0 << 0.01 << 0.002 << 4;
    }
    void machineListing()
    {
        QFETCH(QString, listing);
        QStringList problems;
        const motion::MachineLimits limits = motion::MachineLimits::fromListing(listing, &problems);
        QTEST(limits.maxRate[0], "xRate");
        QTEST(limits.acceleration[2], "zAccel");
        QTEST(limits.junctionDeviation, "deviation");
        QTEST(limits.arcTolerance, "tolerance");
        QTEST(int(problems.size()), "problems");
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc include below is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_MotionModel)
#include "tst_motionmodel.moc"
