-- The administrator owns the schema; the program's user APPLICATION reads and
-- writes every data table and may use every generator.

SET TERM ^ ;
EXECUTE BLOCK AS
    DECLARE name VARCHAR(63);
BEGIN
    FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
        WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL
        INTO :name
    DO
        EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON "' || REPLACE(name, '"', '""') || '" TO USER APPLICATION';
    FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS
        WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
        INTO :name
    DO
        EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || REPLACE(name, '"', '""') || '" TO USER APPLICATION';
END^
SET TERM ; ^
