#pragma once

// How a test helper's own checks reach its caller. A QtTest check leaves
// only the function it stands in, so a failure inside a helper would let the
// test go on with a fixture that is not there. Helpers therefore return
// whether they ran clean, and the caller checks: QVERIFY(kit.open()).

#include <QTest>
#include <utility>

namespace kit {

// Runs a helper's steps (written with the usual QtTest checks) and tells
// whether the running test is still clean afterwards.
template <class Body> [[nodiscard]] bool steps(Body &&body) {
    std::forward<Body>(body)();
    return !QTest::currentTestFailed();
}

} // namespace kit
