// Pakt framing: the bytes of each packet, and the receiver's state machine over bytes
// that arrive whole, split, noisy or damaged.
#include "link/pakt.h"
#include "testsupport.h"

using namespace Pakt;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Builds a valid packet through the real encoder, so the receiving tests also check that both
// directions agree on the format.
QByteArray packet(const QByteArray &payload, quint8 type = CommandPacket)
{
    return encodePacket(type, 0, payload);
}

// A header with chosen fields, for packets this program would never send.
QByteArray rawHeader(quint8 version, quint8 type, int length, quint8 checksum)
{
    // Nothing is checked or computed here; the caller's values go in as they are. A length of 257
    // becomes the bytes 01 01, high byte first. The eight bytes match the layout encodePacket
    // produces, with zeros in the fourth and the last place.
    QByteArray bytes;
    bytes.append(char(startByte)).append(char(version)).append(char(type)).append(char(0));
    bytes.append(char(length >> 8)).append(char(length & 0xFF)).append(char(checksum)).append(char(0));
    return bytes;
}

QStringList payloadTexts(const QList<ReceiveSlot> &packets)
{
    QStringList texts;
    for (const ReceiveSlot &slot : packets)
        texts << slot.payloadText();
    return texts;
}

} // namespace

class tst_Pakt : public QObject
{
    Q_OBJECT

private slots:
    // The digits 1 to 9 are the customary check input for a CRC. The second value, CA, is the same
    // byte that stands in the checksum place of the "?" packet below.
    void crcCheckValue()
    {
        QCOMPARE(int(crc8(QByteArray("123456789"))), 0x4B);
        QCOMPARE(int(crc8(QByteArray("?"))), 0xCA);
    }

    void encoding_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("status request") << 0 << QByteArray("?") << hex("550100000001CA003F");
        QTest::newRow("empty payload: length 0, checksum 0") << 1 << QByteArray() << hex("5501010000000000");
        QTest::newRow("soft reset") << 0 << QByteArray("\x18") << hex("5501000000011E0018");
        QTest::newRow("feed hold") << 1 << QByteArray("!") << hex("550101000001A10021");
        QTest::newRow("command line") << 3 << QByteArray("G0X1\r") << hex("5501030000059300473058310D");
        // 256 is the longest payload accepted and is 0x0100, so its length bytes read 01 00. The
        // expected hex text already ends in the first 'A' (41), and the other 255 are appended.
        const QByteArray full(256, 'A');
        QTest::newRow("256 bytes: length high byte first")
            << 3 << full << hex("550103000100350041").append(full.mid(1));
        // A payload that is too long gives an empty array, not a shortened packet, so callers can
        // recognise the refusal.
        QTest::newRow("257 bytes: refused") << 3 << QByteArray(257, 'A') << QByteArray();
    }

    void encoding()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        // Both sides are compared as spaced hex text, which makes a failure show the differing
        // bytes in readable form.
        QCOMPARE(encodePacket(quint8(type), 0, payload).toHex(' '), expected.toHex(' '));
    }

    void receiving_data()
    {
        // Each entry of arrivals is one batch of bytes, and the receiver runs after each batch.
        // Splitting a packet over entries therefore tests what it remembers in between.
        QTest::addColumn<QList<QByteArray>>("arrivals");
        QTest::addColumn<QStringList>("payloads");
        QTest::addColumn<QByteArray>("messages");

        const QByteArray ok = packet("ok");
        QTest::newRow("one packet") << QList<QByteArray>{ok} << QStringList{"ok"} << QByteArray();
        QTest::newRow("noise before the start byte")
            << QList<QByteArray>{QByteArray("\x01\x02zz", 4) + ok} << QStringList{"ok"} << QByteArray();
        // The cuts fall after three header bytes, at the end of the eight-byte header, and between
        // the "o" and the "k".
        QTest::newRow("split in header and payload")
            << QList<QByteArray>{ok.left(3), ok.mid(3, 5), ok.mid(8, 1), ok.mid(9)} << QStringList{"ok"} << QByteArray();
        // With a length of 0 there is no payload byte to wait for, so the packet counts as
        // complete after its header and the one behind it is still found.
        QTest::newRow("empty payload is ready at once")
            << QList<QByteArray>{packet(QByteArray(), 2) + ok} << QStringList{"", "ok"} << QByteArray();
        QTest::newRow("text ends at the first NUL")
            << QList<QByteArray>{packet(QByteArray("ok\0junk", 7))} << QStringList{"ok"} << QByteArray();
        // After the header is rejected, the "ok" that belonged to it is skipped as noise until the
        // next start byte.
        QTest::newRow("wrong version, then resynchronised")
            << QList<QByteArray>{rawHeader(2, 3, 2, crc8(QByteArray("ok"))) + "ok" + ok} << QStringList{"ok"}
            << QByteArray("Wrong header: 2\n");
        QTest::newRow("type 7 rejected, type 6 accepted")
            << QList<QByteArray>{rawHeader(1, 7, 0, 0) + packet("six", 6)} << QStringList{"six"}
            << QByteArray("Wrong header: 6\n");
        // The length is refused as soon as the header is read. Otherwise the receiver would wait
        // for 257 bytes and swallow the good packet that follows.
        QTest::newRow("length above 256")
            << QList<QByteArray>{rawHeader(1, 3, 257, 0) + ok} << QStringList{"ok"}
            << QByteArray("Payload exceeds limit: 257\n");
        QByteArray damaged = packet("error:20");
        // Index 10 is the third payload byte, after eight of header. The checksum in the header
        // still belongs to the old text, so it no longer fits.
        damaged[10] = 'X';
        QTest::newRow("bad checksum dropped silently")
            << QList<QByteArray>{damaged + ok} << QStringList{"ok"} << QByteArray();
        // Five packets are more than the three slots can hold, so this row fails if they are not
        // taken out while the bytes are being read.
        QTest::newRow("many packets keep their order")
            << QList<QByteArray>{packet("1") + packet("2") + packet("3") + packet("4") + packet("5")}
            << QStringList{"1", "2", "3", "4", "5"} << QByteArray();
    }

    // All packets of each arrival are taken at once, in order, none overwritten.
    void receiving()
    {
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(QStringList, payloads);
        QFETCH(QByteArray, messages);
        // One receiver and one source serve the whole row, since a packet split over two arrivals
        // needs the state left by the first.
        Receiver receiver;
        BufferSource source;
        QStringList received;
        QByteArray printed;
        for (const QByteArray &bytes : arrivals) {
            source.append(bytes);
            received += payloadTexts(receiver.takeArrived(source, &printed));
        }
        QCOMPARE(received, payloads);
        QCOMPARE(printed, messages);
        // No byte may be left over and no packet half read, whatever the row contained.
        QCOMPARE(source.bytesAvailable(), qint64(0));
        QCOMPARE(receiver.state(), Receiver::HuntingStart);
    }

    void onePacketTakesThreeSteps()
    {
        Receiver receiver;
        BufferSource source(packet("ok"));
        QCOMPARE(receiver.step(source), StepResult::StartFound);
        QCOMPARE(receiver.step(source), StepResult::HeaderRead);
        QCOMPARE(receiver.step(source), StepResult::PacketReady);
        QCOMPARE(receiver.step(source), StepResult::Waiting);
        ReceiveSlot slot;
        QVERIFY(receiver.take(slot));
        QCOMPARE(slot.payloadText(), QStringLiteral("ok"));
        QCOMPARE(slot.payloadLength(), 2);
        QCOMPARE(int(slot.type()), int(CommandPacket));
        // Taking a packet empties its slot, so the same packet is not handed out twice.
        QVERIFY(!receiver.take(slot));
    }

    void waitsForTheWholeHeaderAndPayload()
    {
        Receiver receiver;
        const QByteArray bytes = packet("ok");
        // Four bytes are the start byte and three of the seven that follow it in the header.
        BufferSource source(bytes.left(4));
        QCOMPARE(receiver.step(source), StepResult::StartFound);
        QCOMPARE(receiver.step(source), StepResult::Waiting);
        // An incomplete header stays in the source untouched; the three bytes are read later
        // together with the rest.
        QCOMPARE(source.bytesAvailable(), qint64(3));
        // Five more bytes complete the header with four and bring one of the two payload bytes, so
        // the receiver has to wait again.
        source.append(bytes.mid(4, 5));
        QCOMPARE(receiver.step(source), StepResult::HeaderRead);
        QCOMPARE(receiver.step(source), StepResult::Waiting);
        source.append(bytes.mid(9));
        QCOMPARE(receiver.step(source), StepResult::PacketReady);
    }

    // Stepping without taking: slots fill 0, 1, 2 and the fourth packet lands in slot 0
    // again; take() then serves slot order, not arrival order.
    void slotsFillRoundRobin()
    {
        Receiver receiver;
        BufferSource source(packet("a") + packet("b") + packet("c") + packet("d"));
        while (receiver.step(source) != StepResult::Waiting) {
        }
        QCOMPARE(receiver.slot(0).payloadText(), QStringLiteral("d"));
        QCOMPARE(receiver.slot(1).payloadText(), QStringLiteral("b"));
        QCOMPARE(receiver.slot(2).payloadText(), QStringLiteral("c"));
        // The fourth packet went into slot 0, so the next one would go into slot 1.
        QCOMPARE(receiver.currentSlot(), 1);
        ReceiveSlot slot;
        QStringList taken;
        while (receiver.take(slot))
            taken << slot.payloadText();
        QCOMPARE(taken, (QStringList{"d", "b", "c"}));
        QVERIFY(!receiver.slot(0).ready());
    }

    // A packet that fills a slot by single steps is handed out before later arrivals.
    void packetsLeftBySingleStepsComeFirst()
    {
        Receiver receiver;
        BufferSource source(packet("first"));
        while (receiver.step(source) != StepResult::Waiting) {
        }
        source.append(packet("second"));
        QCOMPARE(payloadTexts(receiver.takeArrived(source)), (QStringList{"first", "second"}));
    }

    void resetClearsEverything()
    {
        Receiver receiver;
        // The first packet is complete and fills a slot. Of the second, the start byte and four
        // header bytes are there, which leaves the receiver waiting in the middle of a header.
        BufferSource source(packet("a") + packet("b").left(5));
        while (receiver.step(source) != StepResult::Waiting) {
        }
        QCOMPARE(receiver.state(), Receiver::WaitingHeader);
        receiver.reset();
        QCOMPARE(receiver.state(), Receiver::HuntingStart);
        QCOMPARE(receiver.currentSlot(), 0);
        ReceiveSlot slot;
        // The packet "a" was ready but not taken, and the reset has dropped it too.
        QVERIFY(!receiver.take(slot));
    }
};

MIRABEL_TEST_MAIN(tst_Pakt)
#include "tst_pakt.moc"
