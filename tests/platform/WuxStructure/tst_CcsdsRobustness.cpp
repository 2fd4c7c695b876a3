#include <CommonDataCcsds.h>
#include <CommonFileCcsds.h>
#include <CommonPosition.h>
#include <CommonQuaternion.h>
#include <MyException.h>

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <random>

// Damaged copies of the example files (characters inserted, removed, replaced, files cut short,
// lines moved or repeated so that keywords stand out of place), from a fixed seed, read as
// positions: each one loads, or throws a MyException naming the file and the line (or the file,
// when it is not an orbit file), keeps nothing when it throws, and the reads that follow a load
// answer without crashing.
class TestCcsdsRobustness : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void damagedFiles()
    {
        QTemporaryDir dir;
        std::mt19937 rng(42);
        QStringList seeds;
        for (const char* n : {"two_segments_hermite.oem", "spin_z.aem", "circular_lagrange.oem", "overlap_usable.oem",
                              "gap_two_segments.aem"}) {
            QFile f(QStringLiteral(ORBISCAN_TEST_DATA "/ccsds/") + n);
            f.open(QIODevice::ReadOnly);
            seeds << QString::fromUtf8(f.readAll());
        }
        const QString alphabet = QStringLiteral(" \t\n\"=-:.0123456789eEnaiZTMETA_STARTSTOPCOMMENT\x01\xe9");
        int loaded = 0, thrown = 0;
        for (int iter = 0; iter < 800; ++iter) {
            QString s = seeds[iter % seeds.size()];
            const int edits = 1 + int(rng() % 6);
            for (int e = 0; e < edits; ++e) {
                const int pos = int(rng() % (s.size() + 1));
                switch (rng() % 6) {
                case 0:
                    s.insert(pos, alphabet[int(rng() % alphabet.size())]);
                    break;
                case 1:
                    s.remove(pos, int(rng() % 20));
                    break;
                case 2:
                    s.truncate(pos);
                    break;
                case 3:
                case 4: {
                    // A whole line moved (or copied) elsewhere: keywords out of place.
                    QStringList lines = s.split(QLatin1Char('\n'));
                    if (lines.size() < 2)
                        break;
                    const int from = int(rng() % lines.size());
                    const int to = int(rng() % lines.size());
                    const QString moved = lines.at(from);
                    if (rng() % 2)
                        lines.removeAt(from);
                    lines.insert(std::min(to, int(lines.size())), moved);
                    s = lines.join(QLatin1Char('\n'));
                    break;
                }
                default:
                    if (pos < s.size())
                        s[pos] = alphabet[int(rng() % alphabet.size())];
                }
            }
            const QString path = dir.filePath(QStringLiteral("f.txt"));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(s.toUtf8());
            f.close();
            CommonPosition p(nullptr);
            p.setDataKind(CommonValue::FILE);
            auto* file = new CommonFileCcsds(nullptr);
            file->setFileInfo(QFileInfo(path));
            p.setFile(file);
            try {
                p.loadData(true);
                ++loaded;
                for (int k = -5; k < 200; ++k)
                    p.getValueAt(MyTime::fromCcsdsString(QStringLiteral("2024-01-01")) + MyDuration(0, 37.0 * k));
                CommonQuaternion q(nullptr);
                q.setDataKind(CommonValue::FILE);
                auto* f2 = new CommonFileCcsds(nullptr);
                f2->setFileInfo(QFileInfo(path));
                q.setFile(f2);
                q.getValueAt(MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:03:00")));
                QVector3D a, b;
                double fr;
                file->readSurroundingVectors3D(MyTime::fromCcsdsString(QStringLiteral("2024-01-01T00:03:00")), a, b,
                                               fr);
                CommonDataCcsds line;
                for (unsigned i = 0; i < file->getNbLines(); ++i) {
                    line.readData(file, i);
                    line.toString(2);
                    line.toColor(true);
                }
                for (unsigned i = 0; i < file->getNbLines(); ++i) {
                    QVERIFY(file->getLineTime(i).isValid());
                    for (int c = 0; c < file->getLineValueCount(i); ++c)
                        QVERIFY(std::isfinite(file->getLineValues(i)[c]));
                }
            } catch (const MyException& e) {
                ++thrown;
                // A damaged file names its line; a whole file of another kind (an attitude file,
                // or one whose first key was damaged into another kind's) is refused by name.
                const bool otherKind = e.getText() == path + QStringLiteral(" is not an orbit file");
                QVERIFY2(e.getText().startsWith(path + QStringLiteral(", line ")) || otherKind,
                         qPrintable(e.getText()));
                if (otherKind)
                    QVERIFY(file->getKind() != CommonFileCcsds::OEM);
                QCOMPARE(file->getNbLines(), 0u);
            }
        }
        QVERIFY(loaded > 0 && thrown > 0); // both paths ran
    }
};
QTEST_GUILESS_MAIN(TestCcsdsRobustness)
#include "tst_CcsdsRobustness.moc"
