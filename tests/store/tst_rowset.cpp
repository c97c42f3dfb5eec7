#include "store/RowSet.h"
#include "store/RowSetBuilder.h"

#include <QtTest>

namespace {

RowSetPtr built()
{
    RowSetBuilder b({QStringLiteral("KillID"), QStringLiteral("Qty"), QStringLiteral("KillDate"),
                     QStringLiteral("Cost"), QStringLiteral("Notes")});
    const QByteArray name = QStringLiteral("Øyvind's").toUtf8();
    b.addText("K-1", 3);
    b.addWhole(2);
    b.addDate(QDate(2025, 11, 3));
    b.addSingle(1234.56f);
    b.addText(name.constData(), std::size_t(name.size()));
    b.addText("K-2", 3);
    b.addWhole(5000000000LL);
    b.addDate(QDate());
    b.addNull();
    b.addText("", 0);
    return b.finish();
}

int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const AppError &e) {
        return e.number;
    }
    return 0;
}

} // namespace

class tst_RowSet : public QObject {
    Q_OBJECT

private slots:
    void builtCellsReadBackTyped()
    {
        RowSetPtr rows = built();
        QCOMPARE(rows->recordCount(), 2);
        QVERIFY(!rows->isEmpty());
        rows->moveFirst();
        QCOMPARE(rows->value("KillID"), QVariant(QStringLiteral("K-1")));
        QCOMPARE(rows->value("Qty").typeId(), QMetaType::Int);
        QCOMPARE(rows->value("Qty").toInt(), 2);
        QCOMPARE(rows->value("KillDate").toDate(), QDate(2025, 11, 3));
        QCOMPARE(rows->value("Cost").typeId(), QMetaType::Float);
        QCOMPARE(rows->value("Cost").toFloat(), 1234.56f);
        QCOMPARE(rows->text("Notes"), QStringLiteral("Øyvind's"));
        rows->moveNext();
        QCOMPARE(rows->value(1).toLongLong(), 5000000000LL);
        QVERIFY(rows->isNull("KillDate")); // an invalid date is Null
        QVERIFY(rows->isNull("Cost"));
        QVERIFY(!rows->value("Cost").isValid());
        QVERIFY(!rows->isNull("Notes")); // empty text is not Null
        QCOMPARE(rows->text("Notes"), QString());
        rows->moveNext();
        QVERIFY(rows->eof());
        QVERIFY(!rows->bof());
    }

    void errors_data()
    {
        QTest::addColumn<int>("expected");
        QTest::addColumn<std::function<void()>>("action");
        QTest::newRow("text of a Null field") << int(ErrorNumber::InvalidNull) << std::function<void()>([] {
            RowSetPtr r = built();
            r->moveFirst();
            r->moveNext();
            r->text("Cost");
        });
        QTest::newRow("unknown field name") << 3265 << std::function<void()>([] {
            RowSetPtr r = built();
            r->moveFirst();
            r->value("Hunter");
        });
        QTest::newRow("column number past the last") << 3265 << std::function<void()>([] {
            RowSetPtr r = built();
            r->moveFirst();
            r->value(5);
        });
        QTest::newRow("moving past the end") << int(ErrorNumber::NoCurrentRecord) << std::function<void()>([] {
            RowSetPtr r = built();
            r->moveFirst();
            r->moveNext();
            r->moveNext();
            r->moveNext();
        });
        QTest::newRow("reading past the end") << int(ErrorNumber::NoCurrentRecord) << std::function<void()>([] {
            RowSetPtr r = built();
            r->moveFirst();
            r->moveNext();
            r->moveNext();
            r->value("KillID");
        });
        QTest::newRow("reading a closed set") << int(ErrorNumber::NoCurrentRecord) << std::function<void()>([] {
            RowSetPtr r = built();
            r->moveFirst();
            r->close();
            r->value("KillID");
        });
        QTest::newRow("moveFirst on no rows") << int(ErrorNumber::NoCurrentRecord) << std::function<void()>([] {
            RowSetBuilder b({QStringLiteral("Animal")});
            b.finish()->moveFirst();
        });
        QTest::newRow("moveFirst on an empty default set") << int(ErrorNumber::NoCurrentRecord)
                                                           << std::function<void()>([] { RowSet().moveFirst(); });
    }

    void errors()
    {
        QFETCH(int, expected);
        QFETCH(std::function<void()>, action);
        QCOMPARE(errorOf(action), expected);
    }

    void emptySetIsAtBothEnds()
    {
        RowSetBuilder b({QStringLiteral("Animal")});
        RowSetPtr rows = b.finish();
        QVERIFY(rows->bof());
        QVERIFY(rows->eof());
        QCOMPARE(rows->recordCount(), 0);
        QCOMPARE(rows->fieldNames(), QStringList{"Animal"});
    }

    void madeFromVariants()
    {
        RowSet rows({QStringLiteral("A"), QStringLiteral("B")},
                    {{QVariant(1), QVariant()}, {QVariant(QStringLiteral("x")), QVariant(QDate(2020, 2, 29))}});
        QCOMPARE(rows.recordCount(), 2);
        rows.moveFirst();
        QCOMPARE(rows.value("A").toInt(), 1);
        QVERIFY(rows.isNull("B"));
        rows.moveNext();
        QCOMPARE(rows.text("A"), QStringLiteral("x"));
        QCOMPARE(rows.value("B").toDate(), QDate(2020, 2, 29));
    }

    void closeEmptiesTheSet()
    {
        RowSetPtr rows = built();
        rows->close();
        QVERIFY(!rows->isOpen());
        QVERIFY(rows->isEmpty());
    }
};

QTEST_MAIN(tst_RowSet)
#include "tst_rowset.moc"
