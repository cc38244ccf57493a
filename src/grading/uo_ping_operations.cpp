// Operation-module grading. Each of these modules is graded by an outside
// grading component (the web page by its page-grader classes). Until a
// module's grader is installed the module is not graded: a component that
// cannot be created is reported as a damaged installation and the module's
// stored score stays as it was; the driver goes on with the next module.
#include "grading/uo_ping.h"
#include "platform/component.h"
#include "shared/messagebox.h"

bool uo_ping::operation_component_ready(const QString& progid)
{
    oleobject ole;
    if (ole.connecttonewobject(progid) != 0) {
        messagebox(QStringLiteral("警告"), QStringLiteral("系统文件被破坏！"), mb_icon::stopsign);
        return false;
    }
    ole.disconnectobject();
    return true;
}

void uo_ping::pingwin() { operation_component_ready(QStringLiteral("WinGrader.grade")); }

void uo_ping::pingword() { operation_component_ready(QStringLiteral("WordGrader.grade")); }

void uo_ping::pingexcel() { operation_component_ready(QStringLiteral("ExcelGrader.grade")); }

void uo_ping::pingppt() { operation_component_ready(QStringLiteral("SlideGrader.grade")); }

void uo_ping::pingnet() { operation_component_ready(QStringLiteral("NetGrader.grade")); }

void uo_ping::pingmail() { operation_component_ready(QStringLiteral("MailGrader.grade")); }

// The page-grader classes are not part of this build yet: nothing is graded.
void uo_ping::pingfp() {}
