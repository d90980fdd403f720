#pragma once

#include "ReportDefinition.h"

#include <QString>

namespace k4::report {

// Reads a report template, our own XML format:
//
//   <report>
//     <query name="Plant" sql="SELECT ... WHERE &quot;AnlID&quot; = :intID">
//       <param name="intID" expression="intID"/>
//     </query>
//     <script>Build(boolData)</script>
//     <page paper="210x297" orientation="portrait" margins="15,10,10,10">
//       <band name="Header" kind="pageHeader" height="40" visibleIf="boolHeader">
//         <text name="memTitle" rect="0,0,300,20" font="Arial,12,bold">Anlage [&lt;Plant."Name"&gt;]</text>
//         <picture name="picLogo" rect="600,0,100,40" file="[cLogoName]" visibleIf="boolLogo"/>
//       </band>
//       <band name="mdChambers" kind="masterData" dataset="Chambers" height="20" child="chdNote"> ...
//
// Item elements and their attributes: see the item kinds table and the
// property table of the reader. Throws ReportError with the file name and
// the fault.
ReportDefinition readTemplate(const QString& fileName);
ReportDefinition readTemplateText(const QByteArray& content, const QString& sourceName);

} // namespace k4::report
