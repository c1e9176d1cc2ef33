// mirabel-gcode: runs the window's program loading pipeline on a file and prints what it
// found, for operators checking a program before a job and for scripts.
#include "dialogue/errorcodes.h"
#include "app/namedhelp.h"
#include "heightmap/heightmapcompensation.h"
#include "heightmap/heightmapfile.h"
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "parser/programtime.h"
#include "parser/restartpreamble.h"
#include "tables/gcodetablemodel.h"
#include "tables/programfile.h"
#include "tables/programloader.h"

#include "plannedtime.h"
#include "programrun.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The mode flags are not exclusive here. main() settles which one wins by the order of its tests:
// check first, then restartPreamble, then heightmapFile, then segments, and the JSON summary when
// none of them is set.
struct Options
{
    QString fileName;
    // Read as a length, or as an angle in degrees when arcDegreeMode is set.
    double arcPrecision = 0;
    bool arcDegreeMode = false;
    double rapidSpeed = 0;
    bool segments = false;
    bool restartPreamble = false;   // --from-line given
    int fromLine = 0;               // its 1-based table row
    double spindle = 0;
    QString heightmapFile;   // --heightmap: print the compensated program instead
    QString machineFile;     // --machine: the controller's `$$` values for plannedSeconds
    bool check = false;      // --check: list the rows the controller would refuse instead
};

// Exit codes: 1 for a wrong command line or (with --check) rows the controller would refuse,
// 2 for a file that cannot be read, a row outside the program or a row no preamble can be
// built for.
constexpr int UsageError = 1;
constexpr int RefusedRows = 1;
constexpr int ReadError = 2;
constexpr int RowError = 2;

// Only prints. The caller still has to return the exit code that belongs to the failure.
void fail(const QString &message)
{
    std::fprintf(stderr, "mirabel-gcode: %s\n", qPrintable(message));
}

// The pipeline's diagnostics would drown the output; warnings come out in the report.
void quietDebugMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Replaces Qt's own output, so debug and info messages vanish while warnings and worse go to
    // stderr. Standard output then holds nothing but the result a script reads.
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Returns false only for an option that was given and is unusable, after reporting it. An option
// left out returns true and leaves value at the default it came with.
bool readNumberOption(const QCommandLineParser &parser, const QString &name, double &value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    value = parser.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        fail(QStringLiteral("--%1 needs a number, not \"%2\"").arg(name, parser.value(name)));
        return false;
    }
    return true;
}

// Fills options and returns 0 to go on, or the exit code main() should end with. Values are
// checked for form only; whether a row exists is known only once the program is loaded.
int parseCommandLine(const QCoreApplication &app, Options &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Loads a G-code program as the window does and prints a JSON summary."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("segments"), QStringLiteral("Print one CSV line per view segment instead.")},
        {QStringLiteral("arc-precision"), QStringLiteral("Arc precision (default 0)."),
         QStringLiteral("X")},
        {QStringLiteral("arc-degree-mode"),
         QStringLiteral("The arc precision is an angle in degrees, not a length.")},
        {QStringLiteral("rapid-speed"), QStringLiteral("Feed recorded for rapid moves (default 0)."),
         QStringLiteral("N")},
        {QStringLiteral("from-line"),
         QStringLiteral("Print the commands \"Send from current line\" sends before table row ROW."),
         QStringLiteral("ROW")},
        {QStringLiteral("spindle"), QStringLiteral("The spindle slider's value for --from-line (default 0)."),
         QStringLiteral("N")},
        {QStringLiteral("heightmap"),
         QStringLiteral("Apply the heightmap of a .map file as \"Use heightmap\" does and print the "
                        "compensated program, one row per line."),
         QStringLiteral("MAP")},
        {QStringLiteral("check"),
         QStringLiteral("List every row the controller would refuse (row, text, error code and text) "
                        "and exit with 1 if there is any.")},
        {QStringLiteral("machine"),
         QStringLiteral("The controller's settings for plannedSeconds: a $$ listing, $N=value a line "
                        "(default: the controller's defaults)."),
         QStringLiteral("FILE")},
    });
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The program file, a pipe, or - for standard input."));
    // parse() reports errors to the caller, where process() would end the program itself. That
    // keeps the message prefix and the exit code our own, but it also means help and version have
    // to be handled by hand below.
    if (!parser.parse(app.arguments())) {
        fail(parser.errorText());
        return UsageError;
    }
    if (parser.isSet(QStringLiteral("help")))
        showNamedHelp(parser);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    // Comes after help and version, so that either of them works without a program file.
    if (parser.positionalArguments().size() != 1) {
        fail(QStringLiteral("give exactly one program file (see --help)"));
        return UsageError;
    }
    options.fileName = parser.positionalArguments().constFirst();
    options.segments = parser.isSet(QStringLiteral("segments"));
    // value() gives an empty string for an option left out, and main() takes an empty name to mean
    // that no heightmap or machine file was asked for.
    options.heightmapFile = parser.value(QStringLiteral("heightmap"));
    options.machineFile = parser.value(QStringLiteral("machine"));
    options.check = parser.isSet(QStringLiteral("check"));
    options.arcDegreeMode = parser.isSet(QStringLiteral("arc-degree-mode"));
    if (!readNumberOption(parser, QStringLiteral("arc-precision"), options.arcPrecision)
        || !readNumberOption(parser, QStringLiteral("rapid-speed"), options.rapidSpeed)
        || !readNumberOption(parser, QStringLiteral("spindle"), options.spindle))
        return UsageError;
    if (parser.isSet(QStringLiteral("from-line"))) {
        bool ok = false;
        options.restartPreamble = true;
        // Zero and negative numbers pass here, since toInt() reads them. printRestartPreamble()
        // refuses them later with RowError, whereas text that is no integer ends here with
        // UsageError.
        options.fromLine = parser.value(QStringLiteral("from-line")).toInt(&ok);
        if (!ok) {
            fail(QStringLiteral("--from-line needs a row number, not \"%1\"")
                     .arg(parser.value(QStringLiteral("from-line"))));
            return UsageError;
        }
    }
    return 0;
}

// Shortest text that reads back as the same single-precision value (the segments' precision).
void appendNumber(std::string &out, float value)
{
    // The longest shortest-form float, such as -1.17549435e-38, takes 15 characters, so the buffer
    // always suffices. to_chars() ignores the locale, so the decimal sign stays a point, and it
    // writes no terminating zero, hence the append up to result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Separate from the float version because widening changes the digits: 0.1f passed as a double
// would come out as 0.10000000149011612 instead of 0.1. The longest double, such as
// -2.2250738585072014e-308, takes 24 characters.
void appendNumber(std::string &out, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// JSON has no notation for infinity or NaN, so such a value becomes null and the output still
// parses. The template keeps the argument's own type, which picks the matching appendNumber().
template <typename Number>
void appendJsonNumber(std::string &out, Number value)
{
    if (std::isfinite(value))
        appendNumber(out, value);
    else
        out += "null";
}

// Walks the UTF-8 bytes of the text. Quotes, backslashes and control characters are escaped; the
// bytes of multi-byte characters are copied as they are, which JSON allows.
void appendJsonString(std::string &out, const QString &text)
{
    out += '"';
    for (const char c : text.toStdString()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendCorner(std::string &out, const QVector3D &corner)
{
    out += '[';
    for (int axis = 0; axis < 3; ++axis) {
        if (axis > 0)
            out += ", ";
        appendJsonNumber(out, corner[axis]);
    }
    out += ']';
}

// What the summary says of the segments, summed as they are made: the inspector keeps none,
// so that its memory does not grow with the pieces of the arcs.
struct SegmentTally
{
    qint64 segments = 0;
    qint64 arcSegments = 0;
    ProgramTimeEstimate estimate;

    void add(const PathSegment &segment)
    {
        ++segments;
        // The flag adds 1 for a piece of an arc and 0 for a straight move, so arcSegments never
        // exceeds segments.
        arcSegments += segment.isArc;
        estimate.add(segment);
    }
};

// Writes the JSON by hand in a fixed key order. The view's extents and the tally are filled while
// segments are made, so call this only after streamSegments() has run.
std::string summaryJson(const GcodeLoadPipeline &pipeline, GcodeParser &parser,
                        const GcodeViewParse &view, const SegmentTally &tally, double plannedSeconds)
{
    std::string out = "{\n";
    out += "  \"lines\": " + std::to_string(pipeline.linesRead()) + ",\n";
    out += "  \"rows\": " + std::to_string(pipeline.rowCount()) + ",\n";
    out += "  \"points\": " + std::to_string(parser.points().size() - 1) + ",\n";
    out += "  \"segments\": " + std::to_string(tally.segments) + ",\n";
    out += "  \"arcSegments\": " + std::to_string(tally.arcSegments) + ",\n";
    out += "  \"extents\": {\"min\": ";
    appendCorner(out, view.minimumCorner());
    out += ", \"max\": ";
    appendCorner(out, view.maximumCorner());
    out += "},\n  \"shortestSegment\": ";
    appendJsonNumber(out, view.shortestSegment());
    out += ",\n  \"estimatedSeconds\": " + std::to_string(tally.estimate.seconds());
    out += ",\n  \"plannedSeconds\": ";
    // Rounded to tenths of a second: 12.34 becomes 123.4, then 123, then 12.3. A value that is not
    // finite passes through the rounding and is written as null.
    appendJsonNumber(out, std::round(plannedSeconds * 10) / 10);
    out += ",\n  \"warnings\": [";
    // Goes in front of each entry: a bare line break before the first, a comma and line break
    // before the later ones. No comma is left behind after the last entry, which JSON would
    // reject.
    const char *separator = "\n    ";
    for (const GcodeLoadWarning &warning : pipeline.warnings()) {
        out += separator;
        // A row of 0 or less marks a warning that belongs to no single row, so its text stands
        // alone.
        appendJsonString(out, warning.row > 0
                                  ? QStringLiteral("row %1: %2").arg(warning.row).arg(warning.text)
                                  : warning.text);
        separator = ",\n    ";
    }
    if (pipeline.suppressedWarnings() > 0) {
        out += separator;
        appendJsonString(out, QStringLiteral("%1 more warnings not listed")
                                  .arg(pipeline.suppressedWarnings()));
    }
    // An empty list closes on the same line as \"[]\"; otherwise the bracket goes on a line of its
    // own below the entries.
    out += pipeline.warnings().isEmpty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// One CSV line per segment, written out in blocks as the segments are made.
class SegmentPrinter
{
public:
    // The heading waits in the buffer from the start, so a program without segments still prints
    // it.
    SegmentPrinter()
        : m_out("pathIndex,startX,startY,startZ,endX,endY,endZ,isArc,rapid,zOnly,metric,absolute\n")
    {
    }
    // Writes whatever is left below the block size. Without it the last lines, and for a short
    // program all of them, would be lost.
    ~SegmentPrinter() { flush(); }

    void print(const PathSegment &s)
    {
        m_out += std::to_string(s.pathIndex);
        for (const QVector3D *point : {&s.start, &s.end}) {
            for (int axis = 0; axis < 3; ++axis) {
                m_out += ',';
                appendNumber(m_out, (*point)[axis]);
            }
        }
        // The order has to match the last five names of the heading, just as start before end
        // matches the six coordinate columns.
        for (const bool flag : {s.isArc, s.rapid, s.zOnly, s.metric, s.absolute}) {
            m_out += ',';
            m_out += flag ? '1' : '0';
        }
        m_out += '\n';
        // Tested after a whole line is added, so a block slightly exceeds 64 KiB and always ends
        // at the end of a line.
        if (m_out.size() > (1 << 16))
            flush();
    }

private:
    void flush()
    {
        std::fwrite(m_out.data(), 1, m_out.size(), stdout);
        m_out.clear();
    }

    std::string m_out;
};

// The preamble for 1-based row fromLine of the program's rows (the trailing empty row left out).
int printRestartPreamble(const GcodeViewParse &view, const GCodeTableModel &program, const Options &options)
{
    // Takes off the empty row main() appends after loading. An empty program gives 0 here, and
    // then every row number is refused.
    const int rows = program.rowCount() - 1;
    // Compared before the 1 is taken off: the lowest int has no row before it.
    if (options.fromLine < 1 || options.fromLine > rows) {
        fail(QStringLiteral("row %1 is outside the program (rows 1 to %2)").arg(options.fromLine).arg(rows));
        return RowError;
    }
    const int row = options.fromLine - 1;
    const RestartRow restartRow{program.line(row), row > 0 ? program.line(row - 1) : -1};
    const RestartPreamble preamble = buildRestartPreamble(view, restartRow, options.spindle);
    // Nothing has gone to standard output yet, so a refusal never leaves a partial preamble for a
    // script to send.
    if (preamble.outcome != RestartPreamble::Outcome::Built) {
        std::fprintf(stderr, "%s\n", qPrintable(restartPreambleRefusalText(preamble.outcome, row)));
        return RowError;
    }
    for (const QString &command : preamble.commands)
        std::printf("%s\n", qPrintable(command));
    return 0;
}

// Goes to stderr because standard output may be carrying a program at the same time.
void printWarning(const QString &text)
{
    std::fprintf(stderr, "warning: %s\n", qPrintable(text));
}

// The surface as the window's heightmap panel holds it after loading the file: its spin
// boxes round and bound every value.
Heightmap::Surface panelSurface(const HeightmapFile::Content &map)
{
    // Rounds to the given decimals, then clamps. With two decimals 12.346 becomes 1234.6, 1235 and
    // 12.35; a grid count of 1500 ends as 1000 and one of 1.4 as 2.
    auto rounded = [](double value, double low, double high, int decimals) {
        const double scale = std::pow(10.0, decimals);
        return qBound(low, std::round(value * scale) / scale, high);
    };
    const HeightmapFile::Settings &s = map.settings;
    const QRectF border(rounded(s.border.x(), -999, 999, 2), rounded(s.border.y(), -999, 999, 2),
                        rounded(s.border.width(), -999, 999, 2), rounded(s.border.height(), -999, 999, 2));
    // The value is whole and within 2 to 1000 before the cast, so a huge number in the map cannot
    // overflow int.
    const int columns = int(rounded(s.gridX, 2, 1000, 0));
    const int rows = int(rounded(s.gridY, 2, 1000, 0));
    // The cells are fitted to the bounded counts, not to the numbers in the map, so the grid and
    // its size agree.
    return {border, HeightmapFile::gridCells(map.rows, columns, rows), int(rounded(s.interpolationX, 2, 1000, 0)),
            int(rounded(s.interpolationY, 2, 1000, 0))};
}

// Exit codes as for programs: 2 when the map cannot be read or its settings lines do not parse.
int readHeightmap(const QString &fileName, Heightmap::Surface &surface)
{
    QByteArray bytes;
    QString reason;
    if (!ProgramFile::readAll(fileName, bytes, &reason)) {
        fail(QStringLiteral("cannot read %1: %2").arg(fileName, reason));
        return ReadError;
    }
    // The buffer reads from bytes without owning them, so bytes must outlive it.
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    const HeightmapFile::Content map = HeightmapFile::read(file);
    // Tested before the refusal, as a map without readable settings is no heightmap at all.
    // value(0) yields an empty string, not an out-of-range access, if there is no warning to
    // quote.
    if (!map.settingsParsed) {
        fail(QStringLiteral("%1 is not a heightmap: %2").arg(fileName, map.warnings.value(0)));
        return ReadError;
    }
    if (!map.refusal.isEmpty()) {
        fail(QStringLiteral("%1 is not used: %2").arg(fileName, map.refusal));
        return ReadError;
    }
    for (const QString &warning : map.warnings)
        printWarning(QStringLiteral("%1: %2").arg(fileName, warning));
    // Assigned only once every check has passed; on failure the caller's surface is untouched.
    surface = panelSurface(map);
    return 0;
}

// Needs program and segments from the same load, because the rewrite matches one against the
// other. Warnings go to stderr first, then the compensated rows to standard output.
void printCompensatedProgram(const GcodeLoadPipeline &pipeline, const GCodeTableModel &program,
                             QVector<PathSegment> &segments, const Heightmap::Surface &surface)
{
    for (const GcodeLoadWarning &warning : pipeline.warnings())
        printWarning(QStringLiteral("row %1: %2").arg(warning.row).arg(warning.text));
    const Heightmap::RewriteResult result = Heightmap::compensate(program, segments, surface);
    // One warning stands for all affected rows: it names the first and gives the count, so a large
    // unprobed area does not flood the output.
    if (result.unmeasuredRows > 0)
        printWarning(QStringLiteral("row %1: %2 rows reach cells without a measured height; there they keep "
                                    "the program's own Z")
                         .arg(result.firstUnmeasuredRow)
                         .arg(result.unmeasuredRows));
    if (result.outsideRows > 0)
        printWarning(QStringLiteral("row %1: %2 rows reach outside the probed border; there the heights are "
                                    "extrapolated")
                         .arg(result.firstOutsideRow)
                         .arg(result.outsideRows));
    std::string out;
    for (const QString &row : result.commands) {
        out += row.toStdString();
        out += '\n';
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    // Writes the rest, at most 64 KiB, that never crossed the limit in the loop.
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// Exit codes as for programs: 2 when the file cannot be read; lines that do not read are warned of.
int readMachine(const QString &fileName, motion::MachineLimits &limits)
{
    QByteArray bytes;
    QString reason;
    if (!ProgramFile::readAll(fileName, bytes, &reason)) {
        fail(QStringLiteral("cannot read %1: %2").arg(fileName, reason));
        return ReadError;
    }
    QStringList problems;
    // Replaces the limits as a whole with what the listing gives. Lines it could not read come
    // back in problems and are only warned of, so a partly readable listing still counts as
    // success.
    limits = motion::MachineLimits::fromListing(QString::fromUtf8(bytes), &problems);
    for (const QString &problem : problems)
        printWarning(QStringLiteral("%1: %2").arg(fileName, problem));
    return 0;
}

// The list goes to standard output and the closing count to stderr. A program without refusals
// prints nothing and returns 0, so a script can go by the exit code alone.
int printRefusals(const QByteArrayList &rows)
{
    const std::vector<mirabel::sim::Refusal> refusals = mirabel::sim::checkProgram(rows);
    std::string out;
    for (const mirabel::sim::Refusal &refusal : refusals)
        out += QStringLiteral("row %1: %2: error:%3: %4\n")
                   .arg(refusal.row)
                   .arg(QString::fromUtf8(refusal.text))
                   .arg(refusal.status)
                   .arg(errorMessageText(refusal.status))
                   .toStdString();
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (refusals.empty())
        return 0;
    fail(QStringLiteral("the controller would refuse %1 of %2 rows").arg(refusals.size()).arg(rows.size()));
    return RefusedRows;
}

} // namespace

int main(int argc, char *argv[])
{
    // Installed before the application object exists, so that messages from its construction are
    // filtered too.
    qInstallMessageHandler(quietDebugMessages);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirabel-gcode"));
    // Has to be set before the command line is parsed, since showVersion() prints it and ends the
    // process.
    QCoreApplication::setApplicationVersion(QStringLiteral(MIRABEL_VERSION));

    Options options;
    if (const int error = parseCommandLine(app, options))
        return error;

    // The heightmap and machine files are read before the program, so a bad one ends the run
    // before a long load, or before waiting on standard input.
    Heightmap::Surface surface;
    if (!options.heightmapFile.isEmpty()) {
        if (const int error = readHeightmap(options.heightmapFile, surface))
            return error;
    }

    motion::MachineLimits machine;
    if (!options.machineFile.isEmpty()) {
        if (const int error = readMachine(options.machineFile, machine))
            return error;
    }

    QByteArray bytes;
    QString reason;
    if (!ProgramFile::readAll(options.fileName, bytes, &reason)) {
        fail(QStringLiteral("cannot read %1: %2").arg(options.fileName, reason));
        return ReadError;
    }

    // The window's reader and pipeline, line by line as the lines are decoded. The
    // compensation and the restart preamble need the rows as the program table holds them.
    ProgramFile::LineReader reader(std::move(bytes));
    GcodeLoadPipeline pipeline(options.rapidSpeed);
    GCodeTableModel program;
    // Needs only the text of the rows, so it returns before any segment is made. Options for the
    // other outputs have no effect on it, though their files have been read by now.
    if (options.check) {
        QByteArrayList rows;
        QString line;
        QString command;
        while (reader.next(line))
            if (pipeline.addLine(line, command))
                rows << command.toUtf8();
        return printRefusals(rows);
    }
    std::unique_ptr<PlannedTime> plannedTime;
    // Constructing a PlannedTime starts its two threads, so it is made only for the summary, the
    // one output that prints the time.
    if (options.heightmapFile.isEmpty() && !options.restartPreamble && !options.segments)
        plannedTime = std::make_unique<PlannedTime>(machine);
    // The summary and --segments do without the program table. In the --segments case plannedTime
    // is null, which the loop tests before handing a row over.
    if (options.heightmapFile.isEmpty() && !options.restartPreamble) {
        QString line;
        QString command;
        while (reader.next(line)) {
            if (pipeline.addLine(line, command) && plannedTime)
                plannedTime->addRow(command);
            // Let go, so that the next line reuses the line's storage.
            command.clear();
        }
    } else {
        appendProgramRows(program, reader, pipeline);
        // The table ends in an empty row, which printRestartPreamble() subtracts again when it
        // counts the rows.
        program.appendRow(QString(), 0);
    }
    // The reader's count is complete only after the last line, and the note must be in place
    // before any output lists the warnings.
    pipeline.noteLeftOutNulBytes(reader.nulCount());

    GcodeViewParse view;
    if (options.restartPreamble || !options.heightmapFile.isEmpty()) {
        // The rewrite and the restart preamble read the kept segments.
        pipeline.buildSegments(view, options.arcPrecision, options.arcDegreeMode);
        // With both --from-line and --heightmap given, the preamble wins and the surface goes
        // unused.
        if (options.restartPreamble)
            return printRestartPreamble(view, program, options);
        printCompensatedProgram(pipeline, program, view.segmentList(), surface);
        return 0;
    }
    if (options.segments) {
        // Its destructor writes the last block as this scope is left, before main() returns.
        SegmentPrinter printer;
        pipeline.streamSegments(view, options.arcPrecision, options.arcDegreeMode,
                                [&printer](const PathSegment &segment) { printer.print(segment); });
        return 0;
    }
    SegmentTally tally;
    pipeline.streamSegments(view, options.arcPrecision, options.arcDegreeMode,
                            [&tally](const PathSegment &segment) { tally.add(segment); });
    // plannedTime is set here, because every mode that leaves it null has returned above. finish()
    // hands over the last partly filled batch and waits for both threads before it gives the
    // seconds.
    const std::string summary = summaryJson(pipeline, pipeline.parser(), view, tally, plannedTime->finish());
    std::fwrite(summary.data(), 1, summary.size(), stdout);
    return 0;
}
