#pragma once

#include "programrun.h"

#include "motion/machinelimits.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Batches handed from one thread to the next. At most `room` wait, so that a fast producer
// cannot fill the memory ahead of a slow consumer.
template <typename Batch>
class BatchQueue
{
public:
    explicit BatchQueue(std::size_t room) : m_room(room) {}

    // Each side is woken only when the other made the change it waits for: a thread woken
    // for nothing costs more than the batch's work.
    void push(Batch batch)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_hasRoom.wait(lock, [this] { return m_waiting.size() < m_room; });
        m_waiting.push_back(std::move(batch));
        const bool wasEmpty = m_waiting.size() == 1;
        lock.unlock();
        if (wasEmpty)
            m_hasBatch.notify_one();
    }
    // No more batches: pop() returns false once the waiting ones are taken.
    void close()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_hasBatch.notify_one();
    }
    bool pop(Batch &batch)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_hasBatch.wait(lock, [this] { return !m_waiting.empty() || m_closed; });
        return takeFront(lock, batch);
    }
    // A waiting batch if there is one, without waiting for one.
    bool tryPop(Batch &batch)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return takeFront(lock, batch);
    }

private:
    bool takeFront(std::unique_lock<std::mutex> &lock, Batch &batch)
    {
        if (m_waiting.empty())
            return false;
        const bool wasFull = m_waiting.size() == m_room;
        batch = std::move(m_waiting.front());
        m_waiting.pop_front();
        lock.unlock();
        if (wasFull)
            m_hasRoom.notify_one();
        return true;
    }

    const std::size_t m_room;
    std::mutex m_mutex;
    std::condition_variable m_hasRoom;
    std::condition_variable m_hasBatch;
    std::deque<Batch> m_waiting;
    bool m_closed = false;
};

// The planned time, worked out beside the parse on two threads of its own, one reading the
// rows as the controller's interpreter does and one running its planner: together they cost
// more than the whole parse, and none of the three needs the others. Rows go over in batches
// (one buffer each, so that no row costs an allocation).
class PlannedTime
{
public:
    explicit PlannedTime(const motion::MachineLimits &machine)
        : m_reader(machine),
          m_measure(machine),
          m_timer(machine, mirabel::sim::ProgramTimer::ControllerBlocks,
                  mirabel::sim::ProgramTimer::RowEnds::NotKept),
          m_readerThread([this] { readRows(); }),
          m_plannerThread([this] { planRows(); })
    {
        m_filling.reserve();
    }
    ~PlannedTime() { finish(); }

    void addRow(const QString &row)
    {
        appendUtf8(m_filling.text, row);
        m_filling.ends.push_back(int(m_filling.text.size()));
        if (m_filling.ends.size() >= RowsPerBatch)
            handOverRows();
    }

    // Waits for the rows handed over so far and returns the program's time in seconds.
    double finish()
    {
        if (m_plannerThread.joinable()) {
            handOverRows();
            m_rows.close();
            m_readerThread.join();
            m_plannerThread.join();
            m_seconds = m_timer.finish();
        }
        return m_seconds;
    }

private:
    struct RowBatch
    {
        QByteArray text; // room reserved, so that emptying it keeps the room
        std::vector<int> ends; // where each row's text ends

        void reserve()
        {
            text.reserve(int(RowsPerBatch) * 32);
            ends.reserve(RowsPerBatch);
        }
        void clear()
        {
            text.resize(0);
            ends.clear();
        }
    };
    // The rows' blocks kept in one list, so that no row's own list is made on one thread and
    // freed on the other, which costs the allocator more than the planning. They come
    // measured: the planner's work that needs no buffer is done on the reader's thread.
    struct TimedBatch
    {
        std::vector<mirabel::sim::TimedRow> rows; // their own moves left empty
        std::vector<motion::PlannedBlock> blocks;
        std::vector<std::size_t> blockEnds; // where each row's blocks end

        void reserve()
        {
            rows.reserve(TimedRowsPerBatch);
            blocks.reserve(BlocksPerBatch);
            blockEnds.reserve(TimedRowsPerBatch);
        }
        void clear()
        {
            rows.clear();
            blocks.clear();
            blockEnds.clear();
        }
    };
    static constexpr std::size_t RowsPerBatch = 4096;
    // Arcs come as many moves; a batch of timed rows closes at so many blocks, whatever its rows.
    static constexpr std::size_t TimedRowsPerBatch = 1024;
    static constexpr std::size_t BlocksPerBatch = 2048;

    // Plain ASCII, which nearly every row is, copied in one pass that the compiler widens;
    // anything else through the UTF-8 codec.
    static void appendUtf8(QByteArray &out, const QString &row)
    {
        const ushort *characters = row.utf16();
        const int length = row.size();
        const int start = out.size();
        out.resize(start + length);
        char *bytes = out.data() + start;
        ushort seen = 0;
        for (int i = 0; i < length; ++i) {
            seen |= characters[i];
            bytes[i] = char(characters[i]);
        }
        if (seen >= 0x80) {
            out.resize(start);
            out += row.toUtf8();
        }
    }

    // Batches go back to their producer once used, so that their memory is filled again
    // instead of being given back and taken anew (which costs page faults) for every batch.
    template <typename Batch>
    static Batch reused(BatchQueue<Batch> &used)
    {
        Batch batch;
        if (used.tryPop(batch))
            batch.clear();
        else
            batch.reserve();
        return batch;
    }

    void handOverRows()
    {
        if (m_filling.ends.empty())
            return;
        m_rows.push(std::move(m_filling));
        m_filling = reused(m_usedRows);
    }

    void readRows()
    {
        RowBatch batch;
        TimedBatch timed = reused(m_usedTimedRows);
        while (m_rows.pop(batch)) {
            int start = 0;
            for (const int end : batch.ends) {
                mirabel::sim::TimedRow row =
                    m_reader.take(QByteArray::fromRawData(batch.text.constData() + start, end - start));
                start = end;
                m_measure.measureRow(row, timed.blocks);
                timed.blockEnds.push_back(timed.blocks.size());
                row.moves = {};
                timed.rows.push_back(std::move(row));
                if (timed.rows.size() >= TimedRowsPerBatch || timed.blocks.size() >= BlocksPerBatch) {
                    m_timedRows.push(std::move(timed));
                    timed = reused(m_usedTimedRows);
                }
            }
            m_usedRows.push(std::move(batch));
        }
        if (!timed.rows.empty())
            m_timedRows.push(std::move(timed));
        m_timedRows.close();
    }

    void planRows()
    {
        TimedBatch batch;
        while (m_timedRows.pop(batch)) {
            std::size_t start = 0;
            for (std::size_t i = 0; i < batch.rows.size(); ++i) {
                m_timer.addRow(batch.rows[i], batch.blocks.data() + start, batch.blockEnds[i] - start);
                start = batch.blockEnds[i];
            }
            m_usedTimedRows.push(std::move(batch));
        }
    }

    mirabel::sim::TimedRowReader m_reader;
    mirabel::sim::BlockMeasure m_measure;
    mirabel::sim::ProgramTimer m_timer;
    RowBatch m_filling;
    static constexpr std::size_t WaitingBatches = 4;
    BatchQueue<RowBatch> m_rows{WaitingBatches};
    BatchQueue<TimedBatch> m_timedRows{WaitingBatches};
    // Room for every batch there is: the waiting ones, and one being filled and one being used
    // on each side, so that handing one back never waits.
    BatchQueue<RowBatch> m_usedRows{WaitingBatches + 2};
    BatchQueue<TimedBatch> m_usedTimedRows{WaitingBatches + 2};
    double m_seconds = 0;
    // Last: started once everything they use is there.
    std::thread m_readerThread;
    std::thread m_plannerThread;
};

