import { invoke } from "./invoke";

export type SqlValue = string | number | null;

export interface QueryResult {
  rowsAffected: number;
  lastInsertId: number;
}

// A database handle of this window. "$1", "$2" ... in a statement take the
// values by number; one number may stand more than once.
export class Database {
  private constructor(readonly path: string) {}

  // Opens the database a URL such as "sqlite:zsw.db" names.
  static async load(url: string): Promise<Database> {
    const name = await invoke<string>("plugin:sql|load", { db: url });
    return new Database(name);
  }

  async execute(query: string, values: SqlValue[] = []): Promise<QueryResult> {
    const [rowsAffected, lastInsertId] = await invoke<[number, number]>("plugin:sql|execute", {
      db: this.path,
      query,
      values,
    });
    return { rowsAffected, lastInsertId };
  }

  select<T = Record<string, SqlValue>[]>(query: string, values: SqlValue[] = []): Promise<T> {
    return invoke<T>("plugin:sql|select", { db: this.path, query, values });
  }

  close(): Promise<boolean> {
    return invoke<boolean>("plugin:sql|close", { db: this.path });
  }
}
