-- Every change of a row of the program's tables is announced on the channel changed_rows, so
-- that every copy of the program working on this database shows it at once. The payload is the
-- kind of change, the row's key and the table, e.g. "UPDATE 12 Тарвело". newdb makes this with
-- the tables; newdb --upgrade adds to a database made by an earlier version what is missing of
-- it. Running it again changes nothing.
DO $upgrade$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_proc
                   WHERE proname = 'notify_changed_row'
                     AND pronamespace = current_schema()::regnamespace) THEN
        CREATE FUNCTION notify_changed_row() RETURNS trigger LANGUAGE plpgsql AS $notify$
        BEGIN
            IF TG_OP = 'DELETE' THEN
                PERFORM pg_notify('changed_rows', TG_OP || ' ' || OLD.Код || ' ' || TG_TABLE_NAME);
            ELSE
                PERFORM pg_notify('changed_rows', TG_OP || ' ' || NEW.Код || ' ' || TG_TABLE_NAME);
            END IF;
            RETURN NULL;
        END
        $notify$;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_trigger
                   WHERE tgname = 'announce_changed_row' AND tgrelid = 'Преподаватель'::regclass) THEN
        CREATE TRIGGER announce_changed_row AFTER INSERT OR UPDATE OR DELETE ON Преподаватель
            FOR EACH ROW EXECUTE FUNCTION notify_changed_row();
    END IF;
    IF NOT EXISTS (SELECT FROM pg_trigger
                   WHERE tgname = 'announce_changed_row' AND tgrelid = 'Дисциплина'::regclass) THEN
        CREATE TRIGGER announce_changed_row AFTER INSERT OR UPDATE OR DELETE ON Дисциплина
            FOR EACH ROW EXECUTE FUNCTION notify_changed_row();
    END IF;
    IF NOT EXISTS (SELECT FROM pg_trigger
                   WHERE tgname = 'announce_changed_row' AND tgrelid = 'Тарвело'::regclass) THEN
        CREATE TRIGGER announce_changed_row AFTER INSERT OR UPDATE OR DELETE ON Тарвело
            FOR EACH ROW EXECUTE FUNCTION notify_changed_row();
    END IF;
END
$upgrade$;
