#pragma once
// In a sanitizer build a report ends the process that met the fault with
// SIGABRT (abort_on_error=1 in .ci/run): a page checker that ends so fails the
// running test function instead of costing the page its points. Called from
// init() of the tests that grade pages.
#include <QRegularExpression>
#include <QTest>

inline void fail_on_checker_abort()
{
#if defined(__SANITIZE_ADDRESS__)
    QTest::failOnWarning(QRegularExpression(QStringLiteral("the page checker stopped on .* \\(signal 6\\)")));
#endif
}
