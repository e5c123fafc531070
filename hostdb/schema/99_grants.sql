-- The host's privileges, which a session gains with the role ZENTA_USER.
DO $$
DECLARE
    s text;
BEGIN
    FOREACH s IN ARRAY ARRAY['public', 'zenta', 'zenta_ven', 'zenta_fin', 'zenta_mat', 'zenta_fis',
                             'zenta_fro', 'zenta_rh', 'zenta_nfe', 'pkg_zenta', 'pkg_erro',
                             'pkg_entidade', 'pkg_inconsistencia_contabil', 'pkg_romaneio'] LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO zenta_user', s);
        EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO zenta_user', s);
        EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO zenta_user', s);
        EXECUTE format('GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %I TO zenta_user', s);
    END LOOP;
END;
$$;
REVOKE ALL ON zenta.papel_senha FROM zenta_user;
