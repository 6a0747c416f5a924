// The inverse search's own tables, laid out for the search rather than for the model.
#pragma once

namespace padlink {

// Derives the search tables from FwdU and FwdV; part of building the forward tables.
void BuildSearchTables();

}  // namespace padlink
