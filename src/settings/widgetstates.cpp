#include "settings/widgetstates.h"

#include <QDataStream>
#include <QVector>

#include <limits>

namespace WidgetStates {

namespace {

bool within(qint64 value, qint64 low, qint64 high)
{
    return value >= low && value <= high;
}

// A stream that remembers whether every field read so far was whole and sensible.
class StateReader
{
public:
    StateReader(const QByteArray &state, QDataStream::Version version)
        : m_stream(state)
    {
        m_stream.setVersion(version);
    }

    qint32 integer(qint64 low, qint64 high)
    {
        qint32 value = 0;
        m_stream >> value;
        check(within(value, low, high));
        return value;
    }

    quint8 byte()
    {
        quint8 value = 0;
        m_stream >> value;
        check(m_stream.status() == QDataStream::Ok);
        return value;
    }

    // A count read before the elements it announces: never more than the bytes left hold.
    qint64 count(int elementSize, qint64 limit)
    {
        quint32 value = 0;
        m_stream >> value;
        check(value <= limit && qint64(value) * elementSize <= bytesLeft());
        return m_ok ? value : 0;
    }

    // A rectangle as left, top, right, bottom, of a sensible size on any screen's scale.
    void rectangle()
    {
        const qint32 left = integer(-maximumSide, maximumSide);
        const qint32 top = integer(-maximumSide, maximumSide);
        const qint32 right = integer(-maximumSide, maximumSide);
        const qint32 bottom = integer(-maximumSide, maximumSide);
        check(within(qint64(right) - left + 1, 0, maximumSide) && within(qint64(bottom) - top + 1, 0, maximumSide));
    }

    QVector<qint32> indices()
    {
        QVector<qint32> values(int(count(4, maximumSections)));
        for (qint32 &value : values)
            value = integer(0, maximumSections);
        return values;
    }

    void skip(qint64 bytes)
    {
        check(bytes <= bytesLeft() && m_stream.skipRawData(int(bytes)) == bytes);
    }

    qint64 bytesLeft() const { return m_stream.device() ? m_stream.device()->bytesAvailable() : 0; }
    bool atEnd() const { return m_stream.atEnd(); }
    bool ok() const { return m_ok && m_stream.status() == QDataStream::Ok; }
    void check(bool condition) { m_ok = m_ok && condition && m_stream.status() == QDataStream::Ok; }

private:
    QDataStream m_stream;
    bool m_ok = true;
};

// 0 … n - 1, each once; an empty list stands for the identity.
bool isPermutation(const QVector<qint32> &indices, qint64 n)
{
    if (indices.isEmpty())
        return true;
    if (indices.size() != n)
        return false;
    QVector<bool> seen(indices.size(), false);
    for (const qint32 index : indices) {
        if (index >= n || seen.at(index))
            return false;
        seen[index] = true;
    }
    return true;
}

} // namespace

bool geometryFits(const QByteArray &state)
{
    StateReader read(state, QDataStream::Qt_4_0);
    read.check(quint32(read.integer(0x1D9D0CB, 0x1D9D0CB)) == 0x1D9D0CB);
    const int major = (read.byte() << 8) | read.byte();
    read.check(within(major, 1, 3));
    read.byte();
    read.byte();
    read.rectangle();   // the frame
    read.rectangle();   // the normal geometry
    read.integer(-1, maximumSections);   // the screen
    read.byte();
    read.byte();
    if (major >= 2)
        read.integer(0, maximumSide);   // the screen's width
    if (major >= 3)
        read.rectangle();   // the geometry
    return read.ok();
}

bool splitterFits(const QByteArray &state)
{
    StateReader read(state, QDataStream::Qt_5_0);
    read.integer(0xff, 0xff);
    read.integer(0, 1);
    const qint64 sizes = read.count(4, maximumSections);
    for (qint64 i = 0; i < sizes && read.ok(); ++i)
        read.integer(0, maximumSide);
    if (read.atEnd())
        return read.ok();
    read.byte();   // children collapsible
    read.integer(-1, 1000);   // the handle width (-1: the style's)
    read.byte();   // opaque resize
    read.integer(Qt::Horizontal, Qt::Vertical);
    return read.ok();
}

bool headerFits(const QByteArray &state)
{
    StateReader read(state, QDataStream::Qt_5_15);
    read.integer(0xff, 0xff);
    read.integer(0, 0);
    read.integer(Qt::Horizontal, Qt::Vertical);
    read.integer(Qt::AscendingOrder, Qt::DescendingOrder);
    const qint32 sortSection = read.integer(-1, maximumSections);
    read.byte();   // sort indicator shown
    const QVector<qint32> visual = read.indices();
    const QVector<qint32> logical = read.indices();
    const qint64 hiddenBits = read.count(0, maximumSections);
    read.skip((hiddenBits + 7) / 8);
    const qint64 hiddenSizes = read.count(8, maximumSections);
    for (qint64 i = 0; i < hiddenSizes && read.ok(); ++i) {
        read.integer(0, maximumSections);
        read.integer(0, maximumSide);
    }
    const qint64 length = read.integer(0, qint64(maximumSide) * maximumSections);
    read.integer(0, maximumSections);   // the section count of older versions
    for (int flag = 0; flag < 5; ++flag)
        read.byte();   // movable, clickable, highlight, stretch last, cascading
    read.integer(0, maximumSections);   // stretching sections
    read.integer(0, maximumSections);   // sections sized to contents
    read.integer(-1, maximumSide);   // default section size (-1: the style's)
    read.integer(-1, maximumSide);   // minimum section size
    read.integer(0, Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask);
    read.integer(0, 3);   // the resize mode
    // A size each, the count of sections sharing it and its resize mode.
    const qint64 sections = read.count(12, maximumSections);
    qint64 total = 0;
    for (qint64 i = 0; i < sections && read.ok(); ++i) {
        total += read.integer(0, maximumSide);
        read.integer(0, maximumSections);
        read.integer(0, 3);
    }
    read.check(total == length && sortSection < qMax<qint64>(sections, 1) && hiddenBits <= sections
               && isPermutation(visual, sections) && isPermutation(logical, sections));
    if (!read.atEnd()) {
        read.integer(-1, std::numeric_limits<qint32>::max());   // rows looked at when sizing to contents
        read.byte();   // a default size of its own
    }
    if (!read.atEnd())
        read.integer(-1, maximumSide);   // the last section's size
    return read.ok();
}

} // namespace WidgetStates
