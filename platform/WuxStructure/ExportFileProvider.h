#pragma once

namespace Structure {

//! \brief A part whose content can be written out to a file by the suite's editors.
class ExportFileProvider
{
public:
    virtual ~ExportFileProvider();
};

} // namespace Structure
