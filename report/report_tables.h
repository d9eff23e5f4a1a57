#pragma once
// The tables of one report, laid out once for the page, the CSV files and the workbook.

#include <vector>

#include "report/analysis.h"
#include "report/class_columns.h"
#include "report/class_list.h"
#include "report/item_columns.h"
#include "report/student_columns.h"

namespace varnel::report {

struct ReportTables {
    const Analysis* analysis = nullptr;
    const ClassList* list = nullptr;
    std::vector<StudentColumn> students;
    std::vector<int> order;  // of the students, as every student table lists them
    std::vector<ItemColumn> items;
    std::vector<ClassColumn> classColumns;
    std::vector<ClassFigures> classes;  // one a class; empty when no class is known
    ClassFigures whole;                 // the whole batch in the same columns
};

}  // namespace varnel::report
