-- The test backend's database: what every test's database starts from (the template).
-- Accounts live in auth.users; every row that belongs to an account references its user
-- ON DELETE CASCADE, so deleting the user deletes its data. Data requests run as the role
-- "authenticated", which has no BYPASSRLS: row-level security decides what they see, by the
-- user the gateway sets with set_config('request.user_id', $1, true) in each transaction.

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'authenticated') THEN
    CREATE ROLE authenticated NOLOGIN NOBYPASSRLS;
  END IF;
END
$$;

CREATE SCHEMA auth;

CREATE TABLE auth.users (
  id uuid PRIMARY KEY,
  email text NOT NULL DEFAULT '',
  raw_app_meta_data jsonb NOT NULL DEFAULT '{}'::jsonb,
  raw_user_meta_data jsonb NOT NULL DEFAULT '{}'::jsonb,
  created_at timestamptz NOT NULL DEFAULT now()
);

-- The user of the running request; null outside one.
CREATE FUNCTION auth.uid() RETURNS uuid
  LANGUAGE sql STABLE
  AS $$ SELECT nullif(current_setting('request.user_id', true), '')::uuid $$;

GRANT USAGE ON SCHEMA auth TO authenticated;
GRANT EXECUTE ON FUNCTION auth.uid() TO authenticated;
GRANT USAGE ON SCHEMA public TO authenticated;

-- The display name of an account (the profile calls).
CREATE TABLE public.profiles (
  user_id uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
  display_name text NOT NULL CHECK (char_length(display_name) BETWEEN 1 AND 60),
  set_by text NOT NULL DEFAULT 'user',
  updated_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.profiles ENABLE ROW LEVEL SECURITY;
CREATE POLICY profiles_own ON public.profiles
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());
GRANT SELECT, INSERT, UPDATE, DELETE ON public.profiles TO authenticated;

-- ---- The auth service ----------------------------------------------------------------------
-- The sign-in methods linked to an account: one row per method and person at the provider.
CREATE TABLE auth.identities (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),  -- the identity's own id ("identity_id")
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  provider text NOT NULL,
  provider_id text NOT NULL,  -- the person's id at the provider ("id", the subject)
  identity_data jsonb NOT NULL DEFAULT '{}'::jsonb,
  created_at timestamptz NOT NULL DEFAULT clock_timestamp(),
  UNIQUE (provider, provider_id)
);

-- One sign-in on one computer. Logging out deletes it, and its tokens with it.
CREATE TABLE auth.sessions (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now()
);

-- Opaque access tokens, each good until its expiry (seconds since the epoch by the gateway's
-- clock) while its session lasts; a refresh adds one and leaves the older ones to run out.
CREATE TABLE auth.access_tokens (
  token text PRIMARY KEY,
  session_id uuid NOT NULL REFERENCES auth.sessions (id) ON DELETE CASCADE,
  expires_at bigint NOT NULL
);

-- Refresh tokens rotate: each is good for one refresh, which spends it and hands out the next.
CREATE TABLE auth.refresh_tokens (
  token text PRIMARY KEY,
  session_id uuid NOT NULL REFERENCES auth.sessions (id) ON DELETE CASCADE,
  spent boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT clock_timestamp()
);

-- A browser sign-in or link under way: the authorize route hands the browser its one-time
-- code, bound to the PKCE challenge and to the account it signs into; one exchange spends it.
-- A link started by a signed-in account waits here for the browser under its flow id.
CREATE TABLE auth.flow_states (
  id text PRIMARY KEY,
  code text NOT NULL UNIQUE,
  challenge text NOT NULL,
  provider text NOT NULL,
  redirect_to text NOT NULL,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  -- A link: the account the identity joins when the code signs into that same account.
  link_to uuid REFERENCES auth.users (id) ON DELETE CASCADE,
  spent boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT clock_timestamp()
);

-- The user object of the auth service's answers.
CREATE FUNCTION auth.user_json(uid uuid) RETURNS jsonb
  LANGUAGE sql STABLE
  AS $$
    SELECT jsonb_build_object(
      'id', u.id,
      'aud', 'authenticated',
      'role', 'authenticated',
      'email', u.email,
      'app_metadata', u.raw_app_meta_data,
      'user_metadata', u.raw_user_meta_data,
      'identities', coalesce(
        (SELECT jsonb_agg(jsonb_build_object(
                  'identity_id', i.id, 'id', i.provider_id, 'user_id', i.user_id,
                  'provider', i.provider, 'identity_data', i.identity_data)
                ORDER BY i.created_at, i.provider)
           FROM auth.identities i WHERE i.user_id = u.id),
        '[]'::jsonb),
      'created_at', u.created_at)
    FROM auth.users u WHERE u.id = uid
  $$;

-- The account's own deletion: the user goes, and every row of it by its cascades.
CREATE FUNCTION public.delete_my_account() RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public
  AS $$
  BEGIN
    IF auth.uid() IS NULL THEN
      RAISE EXCEPTION 'no account is signed in' USING ERRCODE = '42501';
    END IF;
    DELETE FROM auth.users WHERE id = auth.uid();
  END
  $$;
REVOKE EXECUTE ON FUNCTION public.delete_my_account() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.delete_my_account() TO authenticated;

-- ---- The profile and the terms ---------------------------------------------------------------
-- The versions of the terms; the app asks for the newest one everybody must accept.
CREATE TABLE public.terms_versions (
  version text PRIMARY KEY,
  required boolean NOT NULL DEFAULT true,
  published_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.terms_versions ENABLE ROW LEVEL SECURITY;
CREATE POLICY terms_versions_read ON public.terms_versions FOR SELECT USING (true);
GRANT SELECT ON public.terms_versions TO authenticated;

-- One acceptance per account and version.
CREATE TABLE public.terms_acceptances (
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  version text NOT NULL REFERENCES public.terms_versions (version),
  app_version text NOT NULL,
  platform text NOT NULL,
  clicked_at timestamptz NOT NULL,
  recorded_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (user_id, version)
);
ALTER TABLE public.terms_acceptances ENABLE ROW LEVEL SECURITY;
CREATE POLICY terms_acceptances_own ON public.terms_acceptances FOR SELECT USING (user_id = auth.uid());
GRANT SELECT ON public.terms_acceptances TO authenticated;

-- Stores the name when the account has none yet; answers the name it holds, which never changes.
CREATE FUNCTION public.set_display_name(p_name text) RETURNS text
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public
  AS $$
  DECLARE
    kept text;
  BEGIN
    IF auth.uid() IS NULL THEN
      RAISE EXCEPTION 'no account is signed in' USING ERRCODE = '42501';
    END IF;
    INSERT INTO public.profiles (user_id, display_name, set_by) VALUES (auth.uid(), p_name, 'user')
      ON CONFLICT (user_id) DO NOTHING;
    SELECT display_name INTO kept FROM public.profiles WHERE user_id = auth.uid();
    RETURN kept;
  END
  $$;
REVOKE EXECUTE ON FUNCTION public.set_display_name(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.set_display_name(text) TO authenticated;

-- Records the account's acceptance of a version once; a version not published is no_data_found.
CREATE FUNCTION public.accept_terms(p_version text, p_app_version text, p_platform text, p_clicked_at timestamptz)
  RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public
  AS $$
  BEGIN
    IF auth.uid() IS NULL THEN
      RAISE EXCEPTION 'no account is signed in' USING ERRCODE = '42501';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.terms_versions WHERE version = p_version) THEN
      RAISE EXCEPTION 'no such terms version: %', p_version USING ERRCODE = 'no_data_found';
    END IF;
    INSERT INTO public.terms_acceptances (user_id, version, app_version, platform, clicked_at)
      VALUES (auth.uid(), p_version, p_app_version, p_platform, p_clicked_at)
      ON CONFLICT (user_id, version) DO NOTHING;
  END
  $$;
REVOKE EXECUTE ON FUNCTION public.accept_terms(text, text, text, timestamptz) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.accept_terms(text, text, text, timestamptz) TO authenticated;

-- ---- The sync tables ------------------------------------------------------------------------
-- The wire columns of each synced table, the account's "user_id" and the server's change stamp.
-- Every write is stamped with its transaction's time (every row of one upsert shares it), or
-- with the stamp a test fixed for the request (request.fixed_stamp). Row-level security keeps
-- the accounts apart: a request sees and writes only its own user's rows.
CREATE TABLE public.genres (
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  id text NOT NULL, name text, color text, sort_order double precision, updated_at text, deleted_at text,
  server_updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, id));
CREATE TABLE public.tasks (
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  id text NOT NULL, genre_id text, title text, description text, minutes bigint, due_at text,
  completed boolean, completed_at text, created_at text, sort_order double precision, is_project boolean,
  parent_id text, updated_at text, deleted_at text,
  server_updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, id));
CREATE TABLE public.strikes (
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  id text NOT NULL, task_id text, created_at text, updated_at text, deleted_at text,
  server_updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, id));
CREATE TABLE public.feeds (
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  id text NOT NULL, name text, url text, source text, target_genre_id text, include_events boolean,
  auto_add boolean, ignored_before text, sort_order double precision, added_at text, updated_at text,
  deleted_at text,
  server_updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, id));
CREATE TABLE public.feed_links (
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  id text NOT NULL, kind text, source text, item_key text, feed_id text, task_id text, applied_due text,
  applied_title_hash text, applied_description_hash text, follow_due boolean, follow_title boolean,
  follow_description boolean, missing_since text, updated_at text, deleted_at text,
  server_updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, id));
CREATE TABLE public.user_settings (
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  key text NOT NULL, value text, updated_at text, deleted_at text,
  server_updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, key),
  -- The keys this backend knows; a test may make it forget one (request.unknown_key), as an
  -- older backend that predates that preference does.
  CONSTRAINT user_settings_known_key CHECK (
    key = ANY (ARRAY['theme', 'hide_completed', 'show_stats_bar', 'hidden_board_lists', 'week_excluded_lists',
                     'default_minutes', 'week_start', 'push_days', 'due_time'])
    AND key IS DISTINCT FROM nullif(current_setting('request.unknown_key', true), '')));

-- The account's limit of live calendar imports (request.import_limit, none: no limit): an upload
-- that would make one too many live is refused.
CREATE FUNCTION public.orvane_enforce_live_imports() RETURNS trigger
  LANGUAGE plpgsql
  AS $$
  DECLARE
    allowed integer := nullif(current_setting('request.import_limit', true), '')::integer;
    live integer;
  BEGIN
    IF allowed IS NULL OR coalesce(NEW.deleted_at, '') <> '' THEN
      RETURN NEW;
    END IF;
    SELECT count(*) INTO live FROM public.feeds
      WHERE user_id = NEW.user_id AND id <> NEW.id AND coalesce(deleted_at, '') = '';
    IF live >= allowed THEN
      RAISE EXCEPTION 'The account has reached its limit of % live calendar imports', allowed
        USING ERRCODE = 'check_violation';
    END IF;
    RETURN NEW;
  END
  $$;
CREATE TRIGGER orvane_enforce_live_imports BEFORE INSERT OR UPDATE ON public.feeds
  FOR EACH ROW EXECUTE FUNCTION public.orvane_enforce_live_imports();

CREATE FUNCTION public.stamp_write() RETURNS trigger
  LANGUAGE plpgsql
  AS $$
  BEGIN
    NEW.server_updated_at := coalesce(nullif(current_setting('request.fixed_stamp', true), '')::timestamptz,
                                      transaction_timestamp());
    RETURN NEW;
  END
  $$;

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['genres', 'tasks', 'strikes', 'feeds', 'feed_links', 'user_settings'] LOOP
    EXECUTE format('CREATE TRIGGER stamp BEFORE INSERT OR UPDATE ON public.%I
                    FOR EACH ROW EXECUTE FUNCTION public.stamp_write()', t);
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('CREATE POLICY own ON public.%I USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid())', t);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE ON public.%I TO authenticated', t);
    EXECUTE format('CREATE INDEX %I ON public.%I (user_id, server_updated_at)', t || '_stamp', t);
  END LOOP;
END
$$;
