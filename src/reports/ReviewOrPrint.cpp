// Placeholder until the reports land.
#include "reports/ReviewOrPrint.h"

void ReviewOrPrint(QWidget *, ReviewVariant) {}
