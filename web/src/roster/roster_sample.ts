/** What the importer opens with: one friend a line, every city one the alias table knows. */
export const ROSTER_SAMPLE_CSV = `Name,City,Birthday
Aiko,Tokyo,03/14
Marcus,New York,07/22
Priya,London,11/05
Lukas,Berlin,01/30
Mei,Singapore,09/18`;
